#include "sqlliteral.h"

namespace sql {

namespace {

// The escape of a character that needs one, or an empty text.
QLatin1String kacis(char16_t c)
{
    switch (c) {
    case 0:
        return QLatin1String("\\0");
    case '\n':
        return QLatin1String("\\n");
    case '\r':
        return QLatin1String("\\r");
    case '\\':
        return QLatin1String("\\\\");
    case '\'':
        return QLatin1String("\\'");
    case '"':
        return QLatin1String("\\\"");
    case 0x1a:
        return QLatin1String("\\Z");
    default:
        return {};
    }
}

} // namespace

QString escape(const QString &value)
{
    QString out;
    qsizetype kopyalanan = 0; // the value up to here is in `out`
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QLatin1String k = kacis(value.at(i).unicode());
        if (k.isEmpty())
            continue;
        out += QStringView(value).mid(kopyalanan, i - kopyalanan);
        out += k;
        kopyalanan = i + 1;
    }
    // Most values (cards, dates, times, numbers) have nothing to escape: no copy then.
    if (kopyalanan == 0)
        return value;
    out += QStringView(value).mid(kopyalanan);
    return out;
}

QString quote(const QString &value)
{
    return QLatin1Char('"') + escape(value) + QLatin1Char('"');
}

QString quote(qint64 value)
{
    return QLatin1Char('"') + QString::number(value) + QLatin1Char('"');
}

QString valueList(const QStringList &values)
{
    if (values.isEmpty())
        return QStringLiteral("(\"\")");
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString &v : values)
        quoted << quote(v);
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString identifier(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

} // namespace sql
