#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <unordered_map>

class QSqlQuery;

// The rows of one SELECT, read whole. A result of a failed statement (possible only
// through a session that goes on after failures) is marked failed, and reading it
// throws, as the first use of a closed query does.
class SqlRows
{
public:
    SqlRows() = default;
    SqlRows(QStringList columns, QVector<QVariantList> rows)
        : m_columns(std::move(columns))
        , m_rows(std::move(rows))
    {}
    static SqlRows failedResult(int errorNumber, const QString &text, const QString &sql);

    bool failed() const { return m_failed; }
    int errorNumber() const { return m_errorNumber; }

    int size() const;
    bool isEmpty() const { return size() == 0; }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;
    int column(const QString &name) const; // -1 when absent
    const QStringList &columns() const { return m_columns; }
    const QVector<QVariantList> &rows() const;

private:
    void check() const;

    QStringList m_columns;
    QVector<QVariantList> m_rows;

    bool m_failed = false;
    int m_errorNumber = 0;
    QString m_errorText;
    QString m_sql;
};

// A statement with "?" in place of each of its values (no "?" stands anywhere else).
struct SqlStatement
{
    QString text;
    QStringList values;
    // The statement with its values written in as sql::quote writes them.
    QString literal() const;
};

// The statement runner and scratch query of a program (the data module's `isci` and
// `islemtable`). This one throws DbError on any failure; the panel's session logs
// failures and goes on instead.
class SqlSession
{
public:
    explicit SqlSession(const QSqlDatabase &db);
    virtual ~SqlSession();

    QSqlDatabase database() const { return m_db; }

    virtual SqlRows select(const QString &sql);
    // One statement, or several separated by ";" outside quotes, run in order; the
    // first failure stops the rest, what ran before stays.
    virtual void exec(const QString &sql);
    // One statement; the number of rows it changed.
    qint64 execAffected(const QString &sql);
    // Statements sent to the server in one round trip and run in order, as exec() runs
    // a script: the first failure stops the rest (DbError names the failed statement),
    // what ran before stays. Returns the rows of the last statement when it is a select.
    virtual SqlRows execAll(const QStringList &statements);

    // A statement with "?" for `values`, prepared on the server once per session and
    // kept: what is read on every pass is then not parsed again. Throws DbError; a
    // statement that failed is prepared anew next time (the link may have been
    // replaced).
    SqlRows selectPrepared(const SqlStatement &statement);

protected:
    // Runs one statement; on failure fills error number and text and returns false.
    bool run(const QString &sql, SqlRows *rows, int *errorNumber, QString *errorText, qint64 *affected = nullptr);
    // Runs statements in one round trip; on failure gives the index of the failed one
    // (the server runs none after it) with its error, and returns false. `last` gets
    // the rows of the last statement when it is a select.
    bool runAll(const QStringList &statements, int *failedAt, int *errorNumber, QString *errorText,
                SqlRows *last = nullptr);

private:
    QSqlDatabase m_db;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
};

// Splits a script at ";" outside quoted texts and comments; empty pieces are dropped.
QStringList splitStatements(const QString &script);
