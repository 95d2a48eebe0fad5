/*
 * Formats and parses numbers in Turkish form: yaz prints a fixed number of decimals and then trims
 * zeros, and oku matches two patterns and rebuilds the number in point form for conversion.
 */
#include "sayi.h"

#include <QRegularExpression>

namespace Sayi {

QLocale yerel()
{
    QLocale l(QLocale::Turkish, QLocale::Turkey);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString yaz(double deger, int enAz, int enCok)
{
    QString metin = yerel().toString(deger, 'f', enCok);
    const QChar virgul = yerel().decimalPoint().at(0);
    const int nokta = int(metin.indexOf(virgul));
    if (nokta < 0)
        return metin;
    int son = int(metin.size());
    // Example: yaz(85.5, 2) prints "85,500000" and trims it to "85,50"; yaz(3) trims to "3," and
    // then drops the comma.
    while (son > nokta + 1 + enAz && metin.at(son - 1) == QLatin1Char('0'))
        --son;
    if (son == nokta + 1)
        --son; // no digits after the comma: no comma either
    metin.truncate(son);
    if (metin == QLatin1String("-0"))
        metin = QStringLiteral("0");
    return metin;
}

std::optional<double> oku(const QString &metin, int *ondalik)
{
    // One separator of either kind; or points between groups of three before a comma.
    static const QRegularExpression duz(QStringLiteral("^([+-]?)([0-9]*)(?:[.,]([0-9]+))?$"));
    static const QRegularExpression gruplu(QStringLiteral("^([+-]?)([0-9]{1,3}(?:\\.[0-9]{3})+),([0-9]+)$"));
    const QString t = metin.trimmed();
    QRegularExpressionMatch m = duz.match(t);
    if (!m.hasMatch())
        m = gruplu.match(t);
    // "" and "-" match the plain pattern with no digits and are refused here.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString tamKisim = m.captured(2);
    tamKisim.remove(QLatin1Char('.'));
    const QString kesir = m.captured(3);
    if (ondalik)
        *ondalik = int(kesir.size());
    bool ok = false;
    // Example: "1.234,50" fails the plain pattern; the grouped one gives "1234" and "50",
    // converted as "1234.50". A missing part becomes "0", so ",5" reads as 0.5.
    const double d = (m.captured(1) + (tamKisim.isEmpty() ? QStringLiteral("0") : tamKisim) + QLatin1Char('.')
                      + (kesir.isEmpty() ? QStringLiteral("0") : kesir))
                         .toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

} // namespace Sayi
