#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

struct GridTable;

// The report kinds, numbered as the main window's commands number them.
enum class RaporTuru {
    Ayrintili = 0,       // "Ayrıntılı Kesinti Raporu"
    Genel = 1,           // "Genel Bazda Kesinti Raporu"
    GirisSayilari = 2,   // "Personelin Günlük Giriş Sayıları"
    PersonelListesi = 10 // "Personel Listesi"
};

// One cell: the text the grid shows, and the value a spreadsheet gets for it with its
// number format (a date, a time or a duration as a fraction of a day, a number, or the
// text itself when `deger` is a string or empty).
struct RaporHucresi
{
    QString metin;
    QVariant deger;
    QString sayiBicimi; // the spreadsheet's number format, e.g. "dd.mm.yyyy", "#,##0.00"
    // What a .csv file gets where it differs from `metin`: a sum without its footer's
    // label, an amount without thousands separators.
    QString sade{};

    QString csvMetni() const { return sade.isEmpty() ? metin : sade; }
};

struct RaporSutunu
{
    QString ad;     // the grid column's name, e.g. "v_kartno"
    QString baslik; // its caption, e.g. "Kart No"
    bool sagaDayali = false;
    int genislik = 100; // share of the grid's width
};

struct RaporSatiri
{
    enum Tur {
        Veri,        // a row of the query
        Grup,        // a group's heading, e.g. "Tarih : 02.03.2026"
        GrupAltligi, // the sums under a group's rows
        Altlik,      // the footer row under the whole grid
    };
    Tur tur = Veri;
    int duzey = 0;                  // depth inside the groups
    QString grupBasligi;            // Grup only
    QVector<RaporHucresi> hucreler; // one per column (not for Grup)
};

// A report as the grid shows it, groups expanded, with its group footers and footer
// row; the window's grid, the printout, the files and the command line all take it from
// here. The first `grupSutunlari` columns are the grouping columns: the grid shows them
// in the group headings only, the command line puts them first on each line.
struct RaporTablosu
{
    RaporTuru tur = RaporTuru::PersonelListesi;
    QString baslik;   // the kind's title, the printout's title
    QString aciklama; // the caption over the rows: the period and the title
    QVector<RaporSutunu> sutunlar;
    int grupSutunlari = 0;
    QVector<RaporSatiri> satirlar;
    // The deduction run was stopped before its end: no row is shown.
    bool durduruldu = false;

    int veriSatiriSayisi() const;
    // The line under the title in a printout or a file: the caption, unless it is the
    // title alone.
    QString altBaslik() const { return aciklama == baslik ? QString() : aciklama; }
    // The columns the grid shows (all but the grouping ones), in order.
    QVector<int> gorunenSutunlar() const;
    // As the grid's export and printing code reads a grid.
    GridTable gridTable() const;
};

QString raporBasligi(RaporTuru tur);
