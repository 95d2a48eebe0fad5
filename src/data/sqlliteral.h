#pragma once

#include <QString>

// The one way a value reaches SQL text: a double-quoted literal, escaped exactly as
// the MySQL client library escapes (mysql_real_escape_string), so any card number,
// name or group name is stored and read back unchanged. Numbers are quoted too: the
// server converts, and an empty text stores the column's zero value.
namespace sql {

QString escape(const QString &value);
QString quote(const QString &value);
QString quote(qint64 value);
inline QString quote(int value) { return quote(qint64(value)); }
inline QString quote(const char *value) { return quote(QString::fromUtf8(value)); }
// A database or table name in backquotes, any backquote inside doubled.
QString identifier(const QString &name);

} // namespace sql
