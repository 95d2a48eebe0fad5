#pragma once

#include "numaraligecis.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The passes judged while the database did not answer, on local disk until the
// database has them: an SQLite file in the program folder, each entry synced before the
// door hears its verdict, so that it outlives a killed panel or a power cut (an entry
// whose write did not finish is not there at all). One connection per thread.
class GecisGunlugu
{
public:
    enum class Tur { Gecis = 0, KapiAcilmadi = 1 };
    struct Kayit
    {
        qint64 sira = 0; // the order of the entries
        Tur tur = Tur::Gecis;
        QString anahtar; // unique, kept with the records so that none is written twice
        QDateTime varis;
        QString kartno;
        int cihazno = 0;
        quint32 gecisNo = 0;
        QDateTime okuma; // the terminal's time of the read of a numbered pass
        int izin = 2;    // the verdict the door got
        QString isim;
    };

    GecisGunlugu(const QString &dosya, const QString &baglantiAdi);
    ~GecisGunlugu();
    GecisGunlugu(const GecisGunlugu &) = delete;
    GecisGunlugu &operator=(const GecisGunlugu &) = delete;

    bool acik() const { return m_db.isOpen(); }
    // Written and synced: true only once it is on disk. A new entry gets its key here.
    bool ekle(Kayit &k);
    std::optional<Kayit> ilk();
    bool sil(qint64 sira);
    int sayi();
    // Whether this numbered pass (number, card and time of the read) is in the journal.
    bool numaraliVar(const NumaraliGecis &g);

private:
    QSqlDatabase m_db;
    QString m_ad;
};
