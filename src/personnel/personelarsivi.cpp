#include "personelarsivi.h"

#include "dberror.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QStringList>

namespace PersonelArsivi {

namespace {

// The live tables and their archive twins; the archives have the same columns in the
// same order, so whole rows are copied with "select *".
struct Tablo
{
    QString canli;
    QString arsiv;
};
const Tablo kKart{QStringLiteral("personel_kartlari"), QStringLiteral("silinen_personel_kartlari")};
const Tablo kAyrintilar[] = {
    {QStringLiteral("personel_giriscikis"), QStringLiteral("silinen_personel_giriscikis")},
    {QStringLiteral("ozel_plan"), QStringLiteral("silinen_ozel_plan")},
    {QStringLiteral("hesapsonuc"), QStringLiteral("silinen_hesapsonuc")},
};

enum class Islem { Arsivle, GeriAl, TamamenSil };

QStringList tumTablolar()
{
    QStringList out{kKart.canli, kKart.arsiv};
    for (const Tablo &t : kAyrintilar)
        out << t.canli << t.arsiv;
    return out;
}

// True when every table of a move rolls back.
bool hepsiIslemli(SqlSession &s)
{
    QStringList adlar;
    for (const QString &t : tumTablolar())
        adlar << sql::quote(t);
    const SqlRows r = s.select(QStringLiteral("select count(*) from information_schema.tables t "
                                              "join information_schema.engines e on e.engine = t.engine "
                                              "where t.table_schema = database() and e.transactions = 'YES' "
                                              "and t.table_name in (%1)")
                                   .arg(adlar.join(QLatin1Char(','))));
    return r.value(0, 0).toInt() == adlar.size();
}

class Tasima
{
public:
    Tasima(SqlSession &s, Islem islem, qint64 id)
        : m_s(s)
        , m_islem(islem)
        , m_id(sql::quote(id))
    {
        m_sonuc.id = id;
    }

    Tasinan calistir()
    {
        try {
            m_islemli = hepsiIslemli(m_s);
        } catch (const DbError &e) {
            throw PersonelArsivHatasi(e.text(), true);
        }
        try {
            if (m_islemli) {
                m_s.exec(QStringLiteral("START TRANSACTION"));
            } else {
                QStringList kilitler;
                for (const QString &t : tumTablolar())
                    kilitler << t + QStringLiteral(" WRITE");
                m_s.exec(QStringLiteral("LOCK TABLES ") + kilitler.join(QStringLiteral(", ")));
            }
            m_baslangic = true;
            kartiBul();
            denetle();
            tasi();
            m_commit = true;
            m_s.exec(m_islemli ? QStringLiteral("COMMIT") : QStringLiteral("UNLOCK TABLES"));
        } catch (const DbError &e) {
            geriCevir();
            // A broken link during COMMIT leaves it unknown whether the server committed;
            // any other failure of a transaction is rolled back, by us or by the server
            // when the link is gone. Without transactions, only a failure before the
            // first change leaves the tables as they were.
            const bool degismedi = m_islemli ? !(m_commit && e.isLostOrTimedOut()) : m_degisiklik == 0;
            throw PersonelArsivHatasi(e.text(), degismedi);
        } catch (const PersonelArsivHatasi &) {
            geriCevir();
            throw;
        }
        return m_sonuc;
    }

private:
    QString kaynak(const Tablo &t) const { return m_islem == Islem::Arsivle ? t.canli : t.arsiv; }
    QString hedef(const Tablo &t) const { return m_islem == Islem::Arsivle ? t.arsiv : t.canli; }
    // Where the card would go, or for a permanent delete, the live table.
    QString hedefVeyaCanli(const Tablo &t) const { return m_islem == Islem::TamamenSil ? t.canli : hedef(t); }

    void geriCevir()
    {
        if (!m_baslangic)
            return;
        try {
            m_s.exec(m_islemli ? QStringLiteral("ROLLBACK") : QStringLiteral("UNLOCK TABLES"));
        } catch (const DbError &) {
            // The link is gone: the server rolls back and unlocks by itself.
        }
    }

    void kartiBul()
    {
        // Locks the card row on InnoDB, so that no one changes it during the move.
        const SqlRows r
            = m_s.select(QStringLiteral("select kartno from %1 where id=%2%3")
                             .arg(kaynak(kKart), m_id, m_islemli ? QStringLiteral(" for update") : QString()));
        if (r.isEmpty())
            throw PersonelArsivHatasi(QStringLiteral("%1 holds no card with id %2").arg(kaynak(kKart)).arg(m_sonuc.id),
                                      true);
        m_sonuc.kartno = r.value(0, 0).toString();
        const SqlRows h
            = m_s.select(QStringLiteral("select kartno from %1 where id=%2").arg(hedefVeyaCanli(kKart), m_id));
        m_ikiYanda = !h.isEmpty() && h.value(0, 0).toString() == m_sonuc.kartno;
    }

    // What the server would refuse on the way, asked before anything changes. A copy
    // on the other side of the card itself (the same id and card number) or of one of
    // its rows (the same id and person) is what an interrupted move left there: the
    // move takes it up again. Any other row in the way is another person's.
    void denetle()
    {
        if (m_islem == Islem::TamamenSil) {
            // An archived card that is live as well is one a move left half done: its
            // rows may be only here.
            if (m_ikiYanda)
                throw PersonelArsivHatasi(QStringLiteral("%1 numaralı kart hem personel listesinde hem arşivde: "
                                                         "yarım kalmış bir taşıma. Önce silmeyi ya da geri almayı "
                                                         "yeniden çalıştırın.")
                                              .arg(m_sonuc.kartno),
                                          true);
            return;
        }
        auto dolu = [](const QString &tablo, const QString &sutun, const QString &deger) {
            throw PersonelArsivHatasi(
                QStringLiteral("Duplicate entry '%1' for key '%2' in %3").arg(deger, sutun, tablo), true);
        };
        const QString hedefKart = hedef(kKart);
        if (!m_ikiYanda && !m_s.select(QStringLiteral("select id from %1 where id=%2").arg(hedefKart, m_id)).isEmpty())
            dolu(hedefKart, QStringLiteral("PRIMARY"), QString::number(m_sonuc.id));
        if (!m_s.select(QStringLiteral("select id from %1 where kartno=%2 and id<>%3")
                            .arg(hedefKart, sql::quote(m_sonuc.kartno), m_id))
                 .isEmpty())
            dolu(hedefKart, QStringLiteral("kartno"), m_sonuc.kartno);
        for (const Tablo &t : kAyrintilar) {
            const SqlRows r = m_s.select(QStringLiteral("select id from %1 where id in (select id from %2 where "
                                                        "personel_id=%3) and not personel_id<=>%3 limit 1")
                                             .arg(hedef(t), kaynak(t), m_id));
            if (!r.isEmpty())
                dolu(hedef(t), QStringLiteral("PRIMARY"), r.value(0, 0).toString());
        }
    }

    qint64 calis(const QString &statement)
    {
        // Counted before it runs: on MyISAM a statement that fails may have changed some
        // rows already.
        ++m_degisiklik;
        return m_s.execAffected(statement);
    }

    // The card goes last either way, so that a move that stops half-way leaves the card
    // where it came from, and the same move, run again, takes it to the end: what an
    // earlier run copied already is copied afresh from the source (the source may have
    // changed since: the card stayed live), what it deleted already is not missed.
    void tasi()
    {
        const auto kopyala = [this](const Tablo &t, const QString &sutun) {
            return calis(
                QStringLiteral("insert into %1 select * from %2 where %2.%3=%4").arg(hedef(t), kaynak(t), sutun, m_id));
        };
        const auto sil = [this](const Tablo &t, const QString &sutun) {
            return calis(QStringLiteral("delete from %1 where %2=%3").arg(kaynak(t), sutun, m_id));
        };
        const auto eskiKopyayiSil = [this](const Tablo &t) {
            calis(QStringLiteral("delete from %1 where personel_id=%3 and id in (select id from %2 where "
                                 "personel_id=%3)")
                      .arg(hedef(t), kaynak(t), m_id));
        };
        const QString kisi = QStringLiteral("personel_id");
        const QString id = QStringLiteral("id");
        qint64 *sayilar[] = {&m_sonuc.giriscikis, &m_sonuc.ozelPlan, &m_sonuc.hesapsonuc};
        if (m_islem == Islem::TamamenSil) {
            for (int i = 0; i < 3; ++i)
                *sayilar[i] = sil(kAyrintilar[i], kisi);
            sil(kKart, id);
            return;
        }
        if (m_ikiYanda)
            calis(QStringLiteral("delete from %1 where id=%2").arg(hedef(kKart), m_id));
        kopyala(kKart, id);
        for (int i = 0; i < 3; ++i) {
            eskiKopyayiSil(kAyrintilar[i]);
            *sayilar[i] = kopyala(kAyrintilar[i], kisi);
        }
        for (const Tablo &t : kAyrintilar)
            sil(t, kisi);
        sil(kKart, id);
    }

    SqlSession &m_s;
    Islem m_islem;
    QString m_id;
    Tasinan m_sonuc;
    bool m_islemli = false;
    bool m_baslangic = false;
    bool m_commit = false;
    bool m_ikiYanda = false; // the card is on both sides: a move left half done
    int m_degisiklik = 0;
};

} // namespace

Tasinan arsivle(SqlSession &session, qint64 id)
{
    return Tasima(session, Islem::Arsivle, id).calistir();
}

Tasinan geriAl(SqlSession &session, qint64 id)
{
    return Tasima(session, Islem::GeriAl, id).calistir();
}

Tasinan tamamenSil(SqlSession &session, qint64 id)
{
    return Tasima(session, Islem::TamamenSil, id).calistir();
}

} // namespace PersonelArsivi

namespace {

QString pencereMetni(const QString &sebep, bool degismedi)
{
    return sebep + QStringLiteral("\n\n")
           + (degismedi ? QStringLiteral("İşlem yapılmadı; hiçbir kayıt değiştirilmedi.")
                        : QStringLiteral("İşlem yarıda kaldı; kayıtların bir kısmı taşınmış olabilir. Aynı "
                                         "işlemi yeniden başlatarak tamamlayabilirsiniz."));
}

} // namespace

PersonelArsivHatasi::PersonelArsivHatasi(const QString &sebep, bool degismedi)
    : std::runtime_error(pencereMetni(sebep, degismedi).toStdString())
    , m_sebep(sebep)
    , m_degismedi(degismedi)
{}
