/*
 * Derives a card's missing-data text and the warning shown for it from a group flag and the hourly
 * wage, and supplies the matching SQL condition. eksikler and kosul apply the same rules, one in
 * C++ and one in SQL.
 */
#include "eksikkart.h"

#include <QStringList>

namespace EksikKart {

QString eksikler(bool grupVar, const QVariant &saatUcreti)
{
    QStringList out;
    if (!grupVar)
        out << QStringLiteral("grubu yok");
    // A null wage, or one of 0 or below, counts as missing, matching the SQL condition; when both
    // are missing the result is "grubu yok, saatlik ücreti yok".
    if (saatUcreti.isNull() || saatUcreti.toDouble() <= 0)
        out << QStringLiteral("saatlik ücreti yok");
    return out.join(QStringLiteral(", "));
}

QString uyari(bool grupVar, const QVariant &saatUcreti)
{
    const QString eksik = eksikler(grupVar, saatUcreti);
    if (eksik.isEmpty())
        return {};
    QString metin = QStringLiteral("Eksik kart: %1.").arg(eksik);
    // When both are missing, only the group sentence is added, since it already says no deduction
    // is computed.
    if (!grupVar)
        metin += QStringLiteral(" Grubu seçilene kadar kapıdan geçemez, kesintisi hesaplanmaz.");
    else
        metin += QStringLiteral(" Saatlik ücreti girilene kadar kesintisi 0 çıkar.");
    return metin;
}

QString kosul()
{
    // Groups are numbered from 1: an empty group reads as 0.
    return QStringLiteral("(p.hesap_kod is null or not exists (select 1 from grup as g where g.id = p.hesap_kod) "
                          "or p.saatucreti_1 is null or p.saatucreti_1 <= 0)");
}

} // namespace EksikKart
