/*
 * Derives what the grid, the printout and the files need from a RaporTablosu: its data-row count,
 * its visible columns and a GridTable copy. It also gives each report kind its title.
 */
#include "raportablosu.h"

#include "gridtable.h"

#include <algorithm>

int RaporTablosu::veriSatiriSayisi() const
{
    return int(std::count_if(satirlar.cbegin(), satirlar.cend(),
                             [](const RaporSatiri &s) { return s.tur == RaporSatiri::Veri; }));
}

QVector<int> RaporTablosu::gorunenSutunlar() const
{
    QVector<int> out;
    // The grouping columns are the first grupSutunlari ones, so the visible columns are the rest;
    // for example, 5 columns with 2 grouping give 2, 3 and 4.
    for (int c = grupSutunlari; c < sutunlar.size(); ++c)
        out << c;
    return out;
}

GridTable RaporTablosu::gridTable() const
{
    GridTable t;
    const QVector<int> gorunen = gorunenSutunlar();
    for (int c : gorunen) {
        t.captions << sutunlar[c].baslik;
        // Formats are empty because the cells go as already formatted text.
        t.formats << QString();
        t.widths << sutunlar[c].genislik;
        t.alignments << (sutunlar[c].sagaDayali ? Qt::AlignRight : Qt::AlignLeft);
    }
    for (const RaporSatiri &s : satirlar) {
        GridTable::Row row;
        row.level = s.duzey;
        if (s.tur == RaporSatiri::Grup) {
            row.group = true;
            // A heading carries one value, its text, as in the grid, where it spans the row.
            row.values << s.grupBasligi;
        } else {
            // Group footers and the footer row are both marked as totals.
            row.total = s.tur != RaporSatiri::Veri;
            for (int c : gorunen)
                row.values << s.hucreler.value(c).metin;
        }
        t.rows << row;
    }
    return t;
}

QString raporBasligi(RaporTuru tur)
{
    switch (tur) {
    case RaporTuru::Ayrintili:
        return QStringLiteral("Ayrıntılı Kesinti Raporu");
    case RaporTuru::Genel:
        return QStringLiteral("Genel Bazda Kesinti Raporu");
    case RaporTuru::GirisSayilari:
        return QStringLiteral("Personelin Günlük Giriş Sayıları");
    case RaporTuru::PersonelListesi:
        break;
    }
    // PersonelListesi, and any number outside the enum, get the personnel list's title.
    return QStringLiteral("Personel Listesi");
}
