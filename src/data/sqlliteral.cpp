#include "sqlliteral.h"

namespace sql {

QString escape(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case 0:
            out += QLatin1String("\\0");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case 0x1a:
            out += QLatin1String("\\Z");
            break;
        default:
            out += c;
        }
    }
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
