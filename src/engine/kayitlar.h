#pragma once

#include "gecisortami.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// One row of the entry/exit records as GirisCikisYaz writes it. A person or
// permission below 0 and a missing time are written as empty texts, which the server
// stores as the column's zero value.
struct GirisCikisKaydi
{
    int personelId = -1;
    QString kartno;
    int kapi = -1; // sent as is; -1 is stored as 0
    int ellecikis = 0;
    int ellegiris = 0;
    int cikisvarmi = 0;
    int girisIzin = -1;
    int mesaj = 0;
    std::optional<QTime> cikisSaat; // cut to whole minutes
    std::optional<QTime> girisSaat; // cut to whole minutes
    QDate tarih;
};

// The door of a terminal: yon 1 entry terminal, 2 exit terminal, 0 no door (kapi -1).
struct KapiBilgisi
{
    int yon = 0;
    int kapi = -1;
};

// The pass records: the movement log with the verdict, the entry/exit records and the
// door lookups, in the form of the program given.
class OnBilgi;
class SqlRows;

class GecisKayitlari
{
public:
    // With `onBilgi`, lookups that a pass has already read ahead are answered from it.
    explicit GecisKayitlari(const GecisOrtami &ortam, OnBilgi *onBilgi = nullptr)
        : m_o(ortam)
        , m_onBilgi(onBilgi)
    {}

    // Appends one row to the movement log and hands the verdict to the receiver. `kapi`
    // below 0 means no door. In the management program the live view is refreshed and
    // the log trimmed by `HareketSilSayi` rows once it holds more than
    // `HareketSilLimit`. Returns the name written (the owner's, or "Tanımsız Kart").
    QString HareketYaz(int cihazno, int gecisdurum, int izin, int durummesaj, int kapi, const QTime &saat,
                       const QDate &tarih, const QString &kartno);
    void GirisCikisYaz(const GirisCikisKaydi &kayit);
    // The writes that end a pass, sent in one round trip: `oncekiler` (the closing of
    // open visits, by an exit or by an entry), the movement-log row and, when given, the entry/exit
    // record; then the live view and the verdict as HareketYaz has them. What is
    // written, sent and thrown is what HareketYaz and GirisCikisYaz one after the
    // other would write, send and throw.
    QString HareketVeKayitYaz(const QStringList &oncekiler, int cihazno, int gecisdurum, int izin, int durummesaj,
                              int kapi, const QTime &saat, const QDate &tarih, const QString &kartno,
                              const std::optional<GirisCikisKaydi> &kayit);
    KapiBilgisi KapiBul(int cihazno);
    // Whether somebody is still inside the door whose entry terminal this is: the
    // door's newest allowed entry of the day has no exit.
    bool KapiDolu(int cihazno, const QDate &tarih);

    // A lookup (answered ahead when it can be) and a write through the program's runner.
    SqlRows select(const QString &sql);
    void exec(const QString &sql);

private:
    QString isimBul(const QString &kartno);
    QString hareketSql(int cihazno, int gecisdurum, int durummesaj, int kapi, const QTime &saat, const QDate &tarih,
                       const QString &kartno, const QString &isim) const;
    QString girisCikisSql(const GirisCikisKaydi &kayit) const;
    // Writes in one round trip; a live view that is only a count is counted in the same
    // trip, and its count returned.
    std::optional<int> yazVeSay(const QStringList &statements);
    // After the movement-log row: the live view (given its count, or refreshed) and its
    // trimming, then the verdict.
    void hareketSonrasi(int cihazno, int gecisdurum, int izin, const QString &isim, const QString &kartno,
                        std::optional<int> sayi);
    void gorunumuYenile(std::optional<int> sayi);

    const GecisOrtami &m_o;
    OnBilgi *m_onBilgi;
};
