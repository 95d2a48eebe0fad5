#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

// A failed statement or connection: the server's error number and text, and the
// statement that failed. The management program lets it travel to the one guard
// around the current command; the panel logs it and goes on.
class DbError : public std::runtime_error
{
public:
    DbError(int number, const QString &text, const QString &sql = {});
    static DbError fromSqlError(const QSqlError &error, const QString &sql = {});

    int number() const { return m_number; }
    // The statement got no verdict of the server: the link broke, the server went away
    // or shut down, the statement was killed or waited past a time-out. Whether it
    // took effect cannot be told from the error.
    bool isLostOrTimedOut() const;
    QString text() const { return m_text; }
    QString sql() const { return m_sql; }

private:
    int m_number;
    QString m_text;
    QString m_sql;
};
