#include "dberror.h"

#include <QSqlError>

DbError::DbError(int number, const QString &text, const QString &sql)
    : std::runtime_error(text.toStdString())
    , m_number(number)
    , m_text(text)
    , m_sql(sql)
{}

DbError DbError::fromSqlError(const QSqlError &error, const QString &sql)
{
    bool ok = false;
    const int number = error.nativeErrorCode().toInt(&ok);
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Bilinmeyen veritabanı hatası");
    return DbError(ok ? number : 0, text, sql);
}

bool DbError::isLostOrTimedOut() const
{
    // 0: the driver had no answer at all; 2000–2999: the client library's own errors
    // (server gone away, connection lost during the statement, cannot connect, ...).
    if (m_number == 0 || (m_number >= 2000 && m_number < 3000))
        return true;
    switch (m_number) {
    case 1053: // server shutdown in progress
    case 1205: // lock wait time-out
    case 1317: // statement interrupted
    case 1927: // connection killed
    case 1969: // statement time-out
    case 3024: // statement time-out (MySQL servers)
    case 4031: // disconnected for inactivity (MySQL servers)
        return true;
    default:
        return false;
    }
}
