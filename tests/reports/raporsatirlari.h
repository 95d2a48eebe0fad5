#pragma once

#include "raportablosu.h"

#include <QStringList>

// A report as the grid shows it, one line per row, for comparing whole reports:
// "G<depth> heading" for a group heading, "R cells" for a row, "S cells" for a group's
// footer, "T cells" for the footer row; the cells of the grid's columns joined by "|".
inline QStringList raporSatirlari(const RaporTablosu &t)
{
    QStringList out;
    for (const RaporSatiri &s : t.satirlar) {
        if (s.tur == RaporSatiri::Grup) {
            out << QStringLiteral("G%1 %2").arg(s.duzey).arg(s.grupBasligi);
            continue;
        }
        QStringList hucreler;
        for (int c : t.gorunenSutunlar())
            hucreler << s.hucreler.value(c).metin;
        const char *on = s.tur == RaporSatiri::Veri ? "R " : s.tur == RaporSatiri::GrupAltligi ? "S " : "T ";
        out << QString::fromLatin1(on) + hucreler.join(QLatin1Char('|'));
    }
    return out;
}
