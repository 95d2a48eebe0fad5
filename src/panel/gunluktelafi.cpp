/*
 * Replays one entry of the offline pass journal into the database as if the panel had judged it
 * when the entry arrived. TelafiYaz fixes a clock at the entry's time and runs the pass engine,
 * with KararYakala catching the engine's verdict. One transaction then checks the entry's key and
 * the terminal's pass number, writes the pass, reconciles a verdict that differs from the door's,
 * and stores the key. TelafiDenemesi counts repeated server refusals of one entry. kayitBolumu and
 * YazilamadiBolumu build the "Log.ini" sections that record differences and entries set aside.
 */
#include "gunluktelafi.h"

#include "clock.h"
#include "dberror.h"
#include "geciskontrol.h"
#include "gecisortami.h"
#include "kapiacilmadi.h"
#include "kararalici.h"
#include "panelsorgu.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"

namespace {

// Keeps only the permission the engine would send to the terminal, so TelafiYaz can compare it
// with the door's; this overload sends nothing on. The using declaration keeps the base class's
// other cihazagonder overloads visible.
class KararYakala : public KararAlici
{
public:
    using KararAlici::cihazagonder;
    void cihazagonder(int, int izin, const QString &, const QString &) override { m_izin = izin; }
    // Stays 0 until the engine sends a verdict.
    int m_izin = 0;
};

using LogBolumu = QList<std::pair<QString, QString>>;

// A journal entry's "Log.ini" section: terminal, card and time, then `ek`, then the
// terminal's number of the pass when it has one.
LogBolumu kayitBolumu(const GecisGunlugu::Kayit &k, const LogBolumu &ek)
{
    LogBolumu b{
        {QStringLiteral("Cihaz"), QString::number(k.cihazno)},
        {QStringLiteral("Kart"), k.kartno},
        {QStringLiteral("Zaman"), k.varis.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))},
    };
    b += ek;
    if (k.gecisNo != 0)
        b.append({QStringLiteral("GecisNo"), QString::number(k.gecisNo)});
    return b;
}

bool var(SqlSession &s, const QString &sql)
{
    // True when the number in the first cell, here a count(*), is above zero.
    return s.select(sql).value(0, 0).toInt() > 0;
}

// An entry refused now but let in at the door: the person went in, so the visit counts.
void girisiIzinli(SqlSession &s, const GecisGunlugu::Kayit &k)
{
    // The newest movement of this terminal and card, by highest id, is the one GecisKontrol has
    // just written in this transaction.
    const SqlRows h
        = s.select(QStringLiteral("select id, kapi, tarih, saat from hareketler where cihaz=%1 and kartno=%2 "
                                  "order by id desc limit 1")
                       .arg(sql::quote(k.cihazno), sql::quote(k.kartno.left(20))));
    if (h.isEmpty())
        return;
    // Seconds are zeroed to match giris_saat, e.g. 14:07:35 becomes 14:07:00.
    const QString saat = h.value(0, 3).toTime().toString(QStringLiteral("hh:mm:00"));
    // Both updates go together: the movement becomes allowed, and so does the newest attendance
    // row of that door, date and time that is still refused and has no exit.
    s.execAll({QStringLiteral("update hareketler set gecisdurum=%1, durummesaj=%2 where id=%3")
                   .arg(sql::quote(1), sql::quote(7), sql::quote(h.value(0, 0).toLongLong())),
               QStringLiteral("update personel_giriscikis set giris_izin=%1, mesaj=%2 where kartno=%3 and kapi=%4 and "
                              "tarih=%5 and giris_saat=%6 and giris_izin=%7 and cikisvarmi=%8 order by id desc limit 1")
                   .arg(sql::quote(1), sql::quote(7), sql::quote(k.kartno.left(20)),
                        sql::quote(h.value(0, 1).toString()), sql::quote(h.value(0, 2).toDate().toString(Qt::ISODate)),
                        sql::quote(saat), sql::quote(0), sql::quote(0))});
}

} // namespace

TelafiSonucu TelafiYaz(SqlSession &s, const GecisGunlugu::Kayit &k, const EngineSettings &ayar)
{
    // The engine reads time from this clock, so the pass is judged as of its arrival, not as of
    // now.
    FixedClock saat(k.varis);
    KararYakala karar;
    GecisOrtami o(s, saat);
    o.form = ProgramForm::Panel;
    o.settings = ayar;
    // The verdict goes into karar rather than to a terminal.
    o.alici = &karar;

    // The key check, the pass, its corrections and the key insert form one unit: either all of
    // them are written or none.
    s.exec(QStringLiteral("start transaction"));
    try {
        // Already recorded in either of two cases: the key was stored by an earlier catch-up, or,
        // for a numbered pass, the terminal's number is already in terminal_gecisleri.
        const bool vardi = var(s, QStringLiteral("select count(*) from cevrimdisi_gecisler where anahtar=%1 for update")
                                      .arg(sql::quote(k.anahtar)))
                           || (k.tur == GecisGunlugu::Tur::Gecis && k.gecisNo != 0
                               && var(s, QStringLiteral("select count(*) from terminal_gecisleri where %1 for update")
                                             .arg(NumaraliGecisKosulu({k.cihazno, k.gecisNo, k.kartno, k.okuma}))));
        if (vardi) {
            // The commit ends the transaction and frees the rows locked by the reads.
            s.exec(QStringLiteral("commit"));
            return TelafiSonucu::ZatenVardi;
        }
        QString fark;
        if (k.tur == GecisGunlugu::Tur::KapiAcilmadi) {
            // A door that did not open is replayed as such; no pass is judged.
            KapiAcilmadi(o, k.cihazno, k.kartno);
        } else {
            const GecisSonucu sonuc = GecisKontrol(o, k.kartno, k.cihazno);
            // The throw reaches the catch below, so the transaction is rolled back and the key is
            // not stored.
            if (!sonuc.kaydedildi)
                throw DbError(0, QStringLiteral("Geçiş kaydedilemedi"), k.kartno);
            // Example: the door let the card in (izin 1) but the engine now refuses; fark then
            // reads "kapıda izin verildi, şimdi izin verilmez".
            if (karar.m_izin != k.izin) {
                fark = QStringLiteral("Çevrimdışı karar farklı: kapıda %1, şimdi %2")
                           .arg(k.izin == 1 ? QStringLiteral("izin verildi") : QStringLiteral("izin verilmedi"),
                                karar.m_izin == 1 ? QStringLiteral("izin verilir") : QStringLiteral("izin verilmez"));
                // The records follow the door. If the engine now allows (gecisdurum 1) but the
                // door refused, the pass is taken back as a door that did not open. If the engine
                // refused (2) but the door let the card in, girisiIzinli turns the refusal into an
                // allowed visit.
                if (sonuc.gecisdurum == 1 && k.izin != 1)
                    KapiAcilmadi(o, k.cihazno, k.kartno);
                else if (sonuc.gecisdurum == 2 && k.izin == 1)
                    girisiIzinli(s, k);
            }
            // The terminal's number is stored, so a resend of the same pass is found by the check
            // above.
            if (k.gecisNo != 0)
                s.exec(NumaraliGecisEkle({k.cihazno, k.gecisNo, k.kartno, k.okuma}, k.varis));
        }
        s.exec(QStringLiteral("insert into cevrimdisi_gecisler (anahtar, zaman) values (%1, %2)")
                   .arg(sql::quote(k.anahtar), sql::quote(k.varis.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))));
        s.exec(QStringLiteral("commit"));
        // The note is logged only after the commit, so a write that was rolled back leaves no
        // note.
        if (!fark.isEmpty())
            LogaEkle({kayitBolumu(k, {{QStringLiteral("Not"), fark}})}, QDateTime::currentDateTime());
    } catch (const DbError &) {
        // A rollback that fails itself is swallowed, so the caller gets the original DbError.
        try {
            s.exec(QStringLiteral("rollback"));
        } catch (const DbError &) {
            // The connection is gone, and the transaction with it.
        }
        throw;
    }
    return TelafiSonucu::Yazildi;
}

bool TelafiDenemesi::birak(qint64 sira, const DbError &e)
{
    constexpr int kKilitlenme = 1213; // deadlock: the transaction was rolled back, and may pass next time
    // These failures neither count nor reset the count.
    if (e.isLostOrTimedOut() || e.number() == kKilitlenme)
        return false;
    // Only consecutive failures of one entry add up; a new sira restarts at 1. With kDeneme 3,
    // failures of entry 5 count 1, 2, 3, and the third returns true.
    m_kez = sira == m_sira ? m_kez + 1 : 1;
    m_sira = sira;
    return m_kez >= kDeneme;
}

QList<std::pair<QString, QString>> YazilamadiBolumu(const GecisGunlugu::Kayit &k, const DbError &e)
{
    // The status comes first, then the entry laid out by kayitBolumu with its type, the door's
    // verdict and its key, then the server's error number and text.
    LogBolumu b{
        {QStringLiteral("Durum"), QStringLiteral("Çevrimdışı geçiş veritabanına yazılamadı, günlükten çıkarıldı")}};
    b += kayitBolumu(
        k, {{QStringLiteral("Tur"),
             k.tur == GecisGunlugu::Tur::KapiAcilmadi ? QStringLiteral("Kapı açılmadı") : QStringLiteral("Geçiş")},
            {QStringLiteral("Karar"), k.izin == 1 ? QStringLiteral("izin verildi") : QStringLiteral("izin verilmedi")},
            {QStringLiteral("Anahtar"), k.anahtar}});
    b.append({QStringLiteral("HataKodu"), QString::number(e.number())});
    b.append({QStringLiteral("Hata"), e.text()});
    return b;
}
