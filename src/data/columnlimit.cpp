/*
 * Turns a column's SQL type from information_schema into a ColumnLimit and checks values against
 * it before they are written. read queries every column of a table in the current database.
 * fromColumnType parses each type into a kind with its bounds: an integer range, decimal places
 * with a largest magnitude, character and byte lengths, or a date or time kind. accept converts an
 * entered value to what the column can hold, or refuses it with a message naming the field's
 * label. text formats a stored value back for display, and types the parser does not know pass
 * through unchanged.
 */
#include "columnlimit.h"

#include "dberror.h"
#include "sayi.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cfloat>
#include <cmath>
#include <limits>

ColumnLimit ColumnLimit::fromColumnType(const QString &columnType, qint64 characters, qint64 bytes)
{
    // Captures the type name, an optional size, optional decimals and the rest, where unsigned is
    // looked for. For example, "decimal(10,2) unsigned" gives decimal, 10, 2 and " unsigned".
    static const QRegularExpression bicim(QStringLiteral("^\\s*(\\w+)\\s*(?:\\((\\d+)(?:\\s*,\\s*(\\d+))?\\))?(.*)$"));
    const QRegularExpressionMatch m = bicim.match(columnType.toLower());
    ColumnLimit c;
    // A type that does not parse returns the default-constructed limit.
    if (!m.hasMatch())
        return c;
    const QString tur = m.captured(1);
    const bool olcu = !m.captured(2).isEmpty();
    const int basamak = m.captured(2).toInt();
    const bool ondalikVar = !m.captured(3).isEmpty();
    const int ondalik = m.captured(3).toInt();
    c.m_unsigned = m.captured(4).contains(QLatin1String("unsigned"));

    static const QHash<QString, int> tamsayiBitleri
        = {{QStringLiteral("tinyint"), 8}, {QStringLiteral("smallint"), 16}, {QStringLiteral("mediumint"), 24},
           {QStringLiteral("int"), 32},    {QStringLiteral("integer"), 32},  {QStringLiteral("bigint"), 64}};
    if (tamsayiBitleri.contains(tur)) {
        const int bit = tamsayiBitleri.value(tur);
        c.m_kind = Kind::Integer;
        // 64 bits is handled apart because shifting 1 by 64 overflows qint64; an unsigned bigint
        // is capped at the qint64 maximum.
        if (bit == 64) {
            c.m_min = c.m_unsigned ? 0 : std::numeric_limits<qint64>::min();
            c.m_max = std::numeric_limits<qint64>::max();
        } else {
            // For example, smallint gives -32768 to 32767, and smallint unsigned gives 0 to 65535.
            c.m_min = c.m_unsigned ? 0 : -(qint64(1) << (bit - 1));
            c.m_max = c.m_unsigned ? (qint64(1) << bit) - 1 : (qint64(1) << (bit - 1)) - 1;
        }
    } else if (tur == QLatin1String("float") || tur == QLatin1String("double") || tur == QLatin1String("real")
               || tur == QLatin1String("decimal") || tur == QLatin1String("numeric")) {
        c.m_kind = Kind::Real;
        const bool ondalikli = tur == QLatin1String("decimal") || tur == QLatin1String("numeric");
        // A decimal or numeric with a size always gets a fixed scale, which defaults to 0 places;
        // float or double gets one only when both size and places are written.
        if (olcu && (ondalikVar || ondalikli)) {
            c.m_decimals = ondalikVar ? ondalik : 0;
            // For example, decimal(5,2) gives 10^3 − 10^-2 = 999.99.
            c.m_largest = std::pow(10.0, basamak - c.m_decimals) - std::pow(10.0, -c.m_decimals);
        } else {
            c.m_decimals = -1;
            // A decimals value of -1 marks that no fixed scale applies; the bound is then the
            // maximum of float or double.
            c.m_largest = tur == QLatin1String("float") ? double(FLT_MAX) : DBL_MAX;
        }
    } else if (tur.endsWith(QLatin1String("char")) || tur.endsWith(QLatin1String("text"))) {
        c.m_kind = Kind::Text;
        // The length from information_schema wins; the size written in the type is used only when
        // that length is missing, and 0 means no character limit.
        c.m_characters = characters > 0 ? characters : (olcu ? basamak : 0);
        c.m_bytes = bytes;
    } else if (tur == QLatin1String("date")) {
        c.m_kind = Kind::Date;
    } else if (tur == QLatin1String("time")) {
        c.m_kind = Kind::Time;
    } else if (tur == QLatin1String("datetime") || tur == QLatin1String("timestamp")) {
        c.m_kind = Kind::DateTime;
    }
    return c;
}

QHash<QString, ColumnLimit> ColumnLimit::read(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    const QString sql
        = QStringLiteral("select COLUMN_NAME, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH "
                         "from information_schema.COLUMNS where TABLE_SCHEMA = database() and TABLE_NAME = ?");
    q.prepare(sql);
    q.addBindValue(table);
    if (!q.exec())
        throw DbError::fromSqlError(q.lastError(), sql);
    QHash<QString, ColumnLimit> limits;
    // Names are lower-cased, so lookups do not depend on the case that information_schema returns.
    while (q.next())
        limits.insert(q.value(0).toString().toLower(),
                      fromColumnType(q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toLongLong()));
    return limits;
}

namespace {

// Lists the variant types that accept takes as a number without parsing text, including bool.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Stores the message when a refusal pointer was given and returns an invalid QVariant, which is
// how a refusal is marked.
QVariant refuse(QString *refusal, const QString &text)
{
    if (refusal)
        *refusal = text;
    return {};
}

} // namespace

QVariant ColumnLimit::accept(const QVariant &value, const QString &label, QString *refusal) const
{
    // Cleared first, so an empty refusal after the call means the value was accepted.
    if (refusal)
        refusal->clear();
    // A null value passes unchanged and an invalid one comes back as an empty QVariant, neither
    // with refusal text.
    if (!value.isValid() || value.isNull())
        return value.isValid() ? value : QVariant();
    // Text values are parsed below; other values are judged by their variant type.
    const bool metin = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;

    switch (m_kind) {
    case Kind::Other:
        return value;
    case Kind::Text: {
        const QString s = value.toString();
        // Characters are counted as code points, so a character outside the basic plane counts
        // once; the byte limit is checked on the UTF-8 form.
        const qint64 karakter = s.toUcs4().size();
        // The message gives the character limit, or the byte limit when no character limit is set.
        if ((m_characters > 0 && karakter > m_characters) || (m_bytes > 0 && s.toUtf8().size() > m_bytes))
            return refuse(refusal, QStringLiteral("\"%1\" en çok %2 karakter olabilir; yazılan %3 karakter.")
                                       .arg(label)
                                       .arg(m_characters > 0 ? m_characters : m_bytes)
                                       .arg(karakter));
        return s;
    }
    case Kind::Integer:
    case Kind::Real: {
        double d = 0;
        int ondalik = 0;
        if (metin) {
            const QString s = value.toString();
            if (s.trimmed().isEmpty())
                return QVariant(); // an emptied field: no value
            // Sayi::oku also reports how many decimal places the text had, which the integer and
            // scale checks below use.
            const std::optional<double> okunan = Sayi::oku(s, &ondalik);
            if (!okunan)
                return refuse(refusal, QStringLiteral("\"%1\" alanına yazılan \"%2\" bir sayı değil. Sayıyı 85,50 "
                                                      "biçiminde yazınız.")
                                           .arg(label, s.trimmed()));
            d = *okunan;
        } else if (isNumeric(value)) {
            d = value.toDouble();
        } else {
            return refuse(refusal, QStringLiteral("\"%1\" alanına bir sayı yazınız.").arg(label));
        }
        if (!std::isfinite(d))
            return refuse(refusal, QStringLiteral("\"%1\" alanına bir sayı yazınız.").arg(label));
        if (m_kind == Kind::Integer) {
            // A text with any decimal places as counted by Sayi::oku is refused, as is a number
            // with a fractional part.
            if (ondalik > 0 || d != std::floor(d))
                return refuse(refusal, QStringLiteral("\"%1\" bir tam sayı olmalıdır.").arg(label));
            if (d < double(m_min) || d > double(m_max))
                return refuse(refusal, QStringLiteral("\"%1\" %2 ile %3 arasında bir tam sayı olmalıdır.")
                                           .arg(label)
                                           .arg(m_min)
                                           .arg(m_max));
            // Parsed text comes back as qint64; a numeric value passes in its own type.
            return metin ? QVariant(qint64(d)) : value;
        }
        // Extra places are refused rather than rounded away.
        if (m_decimals >= 0 && ondalik > m_decimals)
            return refuse(refusal,
                          QStringLiteral("\"%1\" virgülden sonra en çok %2 basamak alır.").arg(label).arg(m_decimals));
        // The column keeps what it rounds to: the bound is that rounding's.
        const double kat = m_decimals >= 0 ? std::pow(10.0, m_decimals) : 0;
        // For example, with decimal(5,2), 999.994 rounds to 999.99 and passes, while 999.996
        // rounds to 1000.00 and is refused. Without a scale the magnitude is compared as it is.
        const double yuvarlak = kat > 0 ? std::round(std::fabs(d) * kat) / kat : std::fabs(d);
        // The 1e-9 margin keeps a value equal to the bound from failing on floating-point error;
        // an unsigned column refuses any negative value outright.
        if (yuvarlak > m_largest + 1e-9 || (m_unsigned && d < 0)) {
            const QString enFazla = Sayi::yaz(m_largest, 0, qMax(0, m_decimals));
            return refuse(refusal, m_unsigned
                                       ? QStringLiteral("\"%1\" 0 ile %2 arasında olmalıdır.").arg(label, enFazla)
                                       : QStringLiteral("\"%1\" -%2 ile %2 arasında olmalıdır.").arg(label, enFazla));
        }
        return metin ? QVariant(d) : value;
    }
    case Kind::Date: {
        QDate t;
        if (value.typeId() == QMetaType::QDate)
            t = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            t = value.toDateTime().date();
        else if (metin)
            t = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        // Empty text means no value, and returns empty rather than a refusal.
        if (metin && value.toString().trimmed().isEmpty())
            return QVariant();
        // Years outside 1000 to 9999 are refused, as is text that is not in ISO form.
        if (!t.isValid() || t.year() < 1000 || t.year() > 9999)
            return refuse(refusal, QStringLiteral("\"%1\" alanına geçerli bir tarih yazınız.").arg(label));
        return t;
    }
    case Kind::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().isValid()
                       ? value
                       : refuse(refusal, QStringLiteral("\"%1\" alanına geçerli bir saat yazınız.").arg(label));
        // Allows an optional sign, up to three hour digits and optional seconds; an hour part
        // above 838, such as "839:00", is refused.
        static const QRegularExpression saat(QStringLiteral("^-?\\d{1,3}:[0-5]\\d(:[0-5]\\d)?$"));
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        const QRegularExpressionMatch m = saat.match(s);
        if (!m.hasMatch() || s.section(QLatin1Char(':'), 0, 0).remove(QLatin1Char('-')).toInt() > 838)
            return refuse(refusal, QStringLiteral("\"%1\" alanına geçerli bir saat yazınız.").arg(label));
        // Valid text is returned as the trimmed string rather than a QTime, which cannot hold a
        // negative time or hours past 23.
        return s;
    }
    case Kind::DateTime: {
        QDateTime t;
        // A date alone is taken at the start of its day; text must be ISO, and empty text again
        // means no value.
        if (value.typeId() == QMetaType::QDateTime)
            t = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            t = value.toDate().startOfDay();
        else if (metin)
            t = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
        if (metin && value.toString().trimmed().isEmpty())
            return QVariant();
        if (!t.isValid() || t.date().year() < 1000 || t.date().year() > 9999)
            return refuse(refusal, QStringLiteral("\"%1\" alanına geçerli bir tarih ve saat yazınız.").arg(label));
        return t;
    }
    }
    return value;
}

QString ColumnLimit::text(const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    if (m_kind == Kind::Real) {
        // Passes qMin(2, scale) and the scale to Sayi::yaz, using six when the column has no fixed
        // scale; decimal(10,3) gives 2 and 3.
        const int enCok = m_decimals >= 0 ? m_decimals : 6;
        return Sayi::yaz(value.toDouble(), qMin(2, enCok), enCok);
    }
    if (m_kind == Kind::Integer)
        return QString::number(value.toLongLong());
    return value.toString();
}
