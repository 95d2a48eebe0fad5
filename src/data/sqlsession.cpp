/*
 * Runs SQL through QSqlQuery on one connection and hands results back as SqlRows, read whole so
 * that no query stays open. select, exec and execAffected go through run(), execAll through
 * runAll(), and each turns a failure into DbError. selectPrepared keeps one prepared query per
 * statement text in m_prepared for the session's life. splitStatements tracks quotes and comments,
 * so a ';' inside them does not split the script that exec() runs.
 */
#include "sqlsession.h"

#include "dberror.h"
#include "sqlliteral.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

SqlRows SqlRows::failedResult(int errorNumber, const QString &text, const QString &sql)
{
    SqlRows rows;
    rows.m_failed = true;
    rows.m_errorNumber = errorNumber;
    rows.m_errorText = text;
    rows.m_sql = sql;
    return rows;
}

// Every reader of the rows calls this first, so a failed result throws the error it was made with,
// statement text included.
void SqlRows::check() const
{
    if (m_failed)
        throw DbError(m_errorNumber, m_errorText, m_sql);
}

const QVector<QVariantList> &SqlRows::rows() const
{
    check();
    return m_rows;
}

int SqlRows::size() const
{
    check();
    return int(m_rows.size());
}

QVariant SqlRows::value(int row, int column) const
{
    check();
    Q_ASSERT(row >= 0 && row < m_rows.size());
    const QVariantList &r = m_rows.at(row);
    // A row out of range asserts, but a column out of range, including -1 from column() for an
    // unknown name, gives an invalid QVariant.
    return column >= 0 && column < r.size() ? r.at(column) : QVariant();
}

QVariant SqlRows::value(int row, const QString &column) const
{
    return value(row, this->column(column));
}

int SqlRows::column(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

SqlSession::SqlSession(const QSqlDatabase &db)
    : m_db(db)
{}

SqlSession::~SqlSession() = default;

namespace {

SqlRows readRows(QSqlQuery &q)
{
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    QStringList columns;
    for (int i = 0; i < n; ++i)
        columns << rec.fieldName(i);
    QVector<QVariantList> read;
    // The driver reports -1 when it cannot tell the count, so space is reserved only for a known
    // positive count.
    if (q.size() > 0)
        read.reserve(q.size());
    while (q.next()) {
        QVariantList r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r << q.value(i);
        read << r;
    }
    return SqlRows(std::move(columns), std::move(read));
}

} // namespace

QString SqlStatement::literal() const
{
    QString out;
    int next = 0;
    // Placeholders are filled left to right, and a '?' beyond the last value stays as written:
    // "a=? and b=?" with values 4 and x gives a="4" and b="x".
    for (const QChar c : text) {
        if (c == u'?' && next < values.size())
            out += sql::quote(values.at(next++));
        else
            out += c;
    }
    return out;
}

SqlRows SqlSession::selectPrepared(const SqlStatement &statement)
{
    const QString &sql = statement.text;
    // A kept statement fails once its connection was opened anew: it is prepared again
    // then, and only a fresh one's failure counts.
    for (bool kept = m_prepared.count(sql) != 0;; kept = false) {
        auto it = m_prepared.find(sql);
        if (it == m_prepared.end()) {
            auto q = std::make_unique<QSqlQuery>(m_db);
            q->setForwardOnly(true);
            if (!q->prepare(sql))
                throw DbError::fromSqlError(q->lastError(), statement.literal());
            it = m_prepared.emplace(sql, std::move(q)).first;
        }
        QSqlQuery &q = *it->second;
        // Copies of their own: the statement keeps its values, and a text shared with
        // another thread must not be let go here.
        for (int i = 0; i < statement.values.size(); ++i) {
            const QString &v = statement.values.at(i);
            q.bindValue(i, QString(v.constData(), v.size()));
        }
        if (q.exec()) {
            SqlRows rows = readRows(q);
            // Frees the result set, so the kept query can run again on the next call.
            q.finish();
            return rows;
        }
        const DbError e = DbError::fromSqlError(q.lastError(), statement.literal());
        m_prepared.erase(it);
        if (!kept)
            throw e;
    }
}

bool SqlSession::run(const QString &sql, SqlRows *rows, int *errorNumber, QString *errorText, qint64 *affected)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        const DbError e = DbError::fromSqlError(q.lastError(), sql);
        *errorNumber = e.number();
        *errorText = e.text();
        return false;
    }
    if (affected)
        *affected = q.numRowsAffected();
    // Only a select has rows to read; otherwise *rows keeps what the caller passed in.
    if (rows && q.isSelect())
        *rows = readRows(q);
    return true;
}

SqlRows SqlSession::select(const QString &sql)
{
    SqlRows rows;
    int number = 0;
    QString text;
    if (!run(sql, &rows, &number, &text))
        throw DbError(number, text, sql);
    return rows;
}

void SqlSession::exec(const QString &sql)
{
    for (const QString &statement : splitStatements(sql)) {
        int number = 0;
        QString text;
        if (!run(statement, nullptr, &number, &text))
            throw DbError(number, text, statement);
    }
}

SqlRows SqlSession::execAll(const QStringList &statements)
{
    int failedAt = -1;
    int number = 0;
    QString text;
    SqlRows last;
    if (!runAll(statements, &failedAt, &number, &text, &last))
        throw DbError(number, text, statements.at(failedAt));
    return last;
}

bool SqlSession::runAll(const QStringList &statements, int *failedAt, int *errorNumber, QString *errorText,
                        SqlRows *last)
{
    // A single statement runs through plain run(), with index 0 reported for any failure.
    if (statements.size() == 1) {
        *failedAt = 0;
        return run(statements.first(), last, errorNumber, errorText);
    }
    // The driver connects with multiple statements allowed; the server stops at the
    // first failure, and each statement's result comes back in turn.
    QSqlQuery q(m_db);
    const auto failed = [&](int index) {
        const DbError e = DbError::fromSqlError(q.lastError(), statements.at(index));
        *failedAt = index;
        *errorNumber = e.number();
        *errorText = e.text();
        return false;
    };
    // An empty list sends nothing and succeeds, so execAll returns empty rows.
    if (statements.isEmpty())
        return true;
    // The statements go as one text, {"a","b"} becoming "a;\nb"; a failure here belongs to the
    // first of them.
    if (!q.exec(statements.join(QLatin1String(";\n"))))
        return failed(0);
    // Each nextResult moves to statement i's result, so its failure names statement i.
    for (int i = 1; i < statements.size(); ++i) {
        if (!q.nextResult())
            return failed(i);
    }
    // After the loop the query stands on the last result, so only its rows are read.
    if (last && q.isSelect())
        *last = readRows(q);
    return true;
}

qint64 SqlSession::execAffected(const QString &sql)
{
    int number = 0;
    QString text;
    qint64 affected = 0;
    if (!run(sql, nullptr, &number, &text, &affected))
        throw DbError(number, text, sql);
    return affected;
}

// Every character, comments included, stays in the piece it belongs to. Only a ';' outside quotes
// and comments ends a piece, which is trimmed and dropped when blank. Tracing "select 'a;b'; --
// x;\n c;" gives "select 'a;b'" and "-- x;\n c".
QStringList splitStatements(const QString &script)
{
    QStringList out;
    QString current;
    QChar quote;
    bool lineComment = false;
    bool blockComment = false;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < script.size() ? script.at(i + 1) : QChar();
        if (lineComment) {
            current += c;
            if (c == QLatin1Char('\n'))
                lineComment = false;
            continue;
        }
        if (blockComment) {
            current += c;
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                current += next;
                ++i;
                blockComment = false;
            }
            continue;
        }
        if (!quote.isNull()) {
            current += c;
            // Inside ' or " quotes a backslash takes the next character with it, so an escaped
            // quote does not end the text. Backquotes have no escapes: a doubled backquote closes
            // and reopens the quote.
            if (c == QLatin1Char('\\') && quote != QLatin1Char('`') && i + 1 < script.size()) {
                current += next;
                ++i;
            } else if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && next == QLatin1Char('-'))) {
            lineComment = true;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            blockComment = true;
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}
