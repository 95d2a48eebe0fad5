#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// What one column of a table can hold, as the server describes it. The session is
// non-strict: a text too long, a number too large or a word in a number column would be
// cut or zeroed without a word. So every value a window sends is first taken through
// accept(), which gives it the column's type or says why the column cannot hold it.
class ColumnLimit
{
public:
    enum class Kind { Other, Text, Integer, Real, Date, Time, DateTime };

    ColumnLimit() = default;
    // From the column's type as the server writes it ("float(12,5)", "tinyint(4) unsigned",
    // "varchar(20)") and its length in characters and in bytes (text columns).
    static ColumnLimit fromColumnType(const QString &columnType, qint64 characters = 0, qint64 bytes = 0);
    // Every column of `table`; throws DbError.
    static QHash<QString, ColumnLimit> read(const QSqlDatabase &db, const QString &table);

    Kind kind() const { return m_kind; }
    bool isNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Real; }
    int length() const { return int(m_characters); } // Text: characters, 0 unbounded
    qint64 minimum() const { return m_min; }         // Integer
    qint64 maximum() const { return m_max; }         // Integer
    int decimals() const { return m_decimals; }      // Real: digits kept after the point, -1 any
    double largest() const { return m_largest; }     // Real: the largest magnitude it holds

    // `value` as the column holds it: a number from its Turkish text ("85,50", "85.50";
    // an empty text is no value), a date from a QDate or "yyyy-MM-dd", a time from a QTime
    // or "hh:mm[:ss]". A value that does not fit gives an invalid QVariant and `refusal`
    // says why, naming the field by `label`.
    QVariant accept(const QVariant &value, const QString &label, QString *refusal) const;
    // A stored value as the programs show it ("12,50": at least two decimals where the
    // column keeps them).
    QString text(const QVariant &value) const;

private:
    Kind m_kind = Kind::Other;
    qint64 m_characters = 0;
    qint64 m_bytes = 0;
    qint64 m_min = 0;
    qint64 m_max = 0;
    int m_decimals = -1;
    double m_largest = 0;
    bool m_unsigned = false;
};
