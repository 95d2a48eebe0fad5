#pragma once

#include "deduction.h"
#include "raportablosu.h"

#include <QDate>
#include <QString>

#include <functional>

class SqlSession;

// What a report is asked for: the window's boxes, or the command line's options.
struct RaporIstegi
{
    RaporTuru tur = RaporTuru::PersonelListesi;
    // Empty: nothing chosen yet; "Tümü": every card; otherwise the selection's
    // `idlistesi`, e.g. ("4","7","12").
    QString secim;
    QDate tarihinden; // invalid: the date box is empty
    QDate tarihine;
    QString limit = QStringLiteral("0"); // the entry limit as typed
    bool sadeceLimitiAsanlar = true;
};

namespace Rapor {

extern const QString kTumu;         // "Tümü"
extern const QString kSecimYok;     // "Personel Seçimi Yapılmamış..."
extern const QString kTarihYok;     // "Tarih Seçimi Yapılmamış..."
extern const QString kHesapBasligi; // "Kesintiler Hesaplanıyor..."
extern const QString kDurduruldu;   // told when the deduction run was stopped

// The checks of "Rapor Çıkar", in order: the selection, then (not for the personnel
// list) both dates, then their order.
enum class Denetim {
    Calistir,
    SecimYok,  // warn kSecimYok
    TarihYok,  // warn kTarihYok
    TarihTers, // the end lies before the start: nothing happens
};
Denetim denetle(const RaporIstegi &istek);

// The entry limit: the whole number typed, 0 when the text is none.
int limit(const QString &metin);

// The caption over the rows: for the personnel list its title, otherwise
// "dd.mm.yyyy Weekday ile dd.mm.yyyy Weekday tarihleri arasındaki " and the title.
QString aciklama(const RaporIstegi &istek);

// A report of the kind with its columns and no rows yet.
RaporTablosu bos(RaporTuru tur, const QString &aciklama);

// Runs a report that denetle() lets run. The deduction reports (kinds 0 and 1) first
// rebuild the results of the period for the selected cards; `ilerleme(done, count)` is
// called as rebuildDeductions calls it, and stops the run by returning false: the table
// then comes back empty and marked stopped. Kinds 0 to 2 rebuild the result table, each
// under the lock that keeps deduction runs apart, and read it before it is let go.
// Throws DbError, and DeductionsBusy while another run is going on.
RaporTablosu hazirla(SqlSession &session, const DeductionSettings &ayarlar, const RaporIstegi &istek,
                     const std::function<bool(int done, int count)> &ilerleme = {});

} // namespace Rapor
