#pragma once

#include <QString>
#include <QStringList>

// The one way a value reaches SQL text: a double-quoted literal, escaped exactly as
// the MySQL client library escapes (mysql_real_escape_string), so any card number,
// name or group name is stored and read back unchanged. Numbers are quoted too: the
// server converts, and an empty text stores the column's zero value.
namespace sql {

QString escape(const QString &value);
QString quote(const QString &value);
QString quote(qint64 value);
inline QString quote(int value)
{
    return quote(qint64(value));
}
inline QString quote(const char *value)
{
    return quote(QString::fromUtf8(value));
}
// The value list callers place after `in`: ("4","7","12"), ("") for none (an empty
// "()" is no SQL), each value quoted as above.
QString valueList(const QStringList &values);
// A database or table name in backquotes, any backquote inside doubled.
QString identifier(const QString &name);

} // namespace sql
