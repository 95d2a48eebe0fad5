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
