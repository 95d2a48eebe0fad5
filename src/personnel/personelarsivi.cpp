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
            if (!m_islemli)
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
    }

    // What the server would refuse on the way, asked before anything changes, for
    // tables that cannot roll back.
    void denetle()
    {
        if (m_islem == Islem::TamamenSil)
            return; // deletions take no key
        auto dolu = [](const QString &tablo, const QString &sutun, const QString &deger) {
            throw PersonelArsivHatasi(
                QStringLiteral("Duplicate entry '%1' for key '%2' in %3").arg(deger, sutun, tablo), true);
        };
        const QString hedefKart = hedef(kKart);
        if (!m_s.select(QStringLiteral("select id from %1 where id=%2").arg(hedefKart, m_id)).isEmpty())
            dolu(hedefKart, QStringLiteral("PRIMARY"), QString::number(m_sonuc.id));
        if (!m_s.select(QStringLiteral("select id from %1 where kartno=%2").arg(hedefKart, sql::quote(m_sonuc.kartno)))
                 .isEmpty())
            dolu(hedefKart, QStringLiteral("kartno"), m_sonuc.kartno);
        for (const Tablo &t : kAyrintilar) {
            const SqlRows r = m_s.select(
                QStringLiteral("select id from %1 where id in (select id from %2 where personel_id=%3) limit 1")
                    .arg(hedef(t), kaynak(t), m_id));
            if (!r.isEmpty())
                dolu(hedef(t), QStringLiteral("PRIMARY"), r.value(0, 0).toString());
        }
    }

    qint64 calis(const QString &statement)
    {
        const qint64 n = m_s.execAffected(statement);
        ++m_degisiklik;
        return n;
    }

    void tasi()
    {
        const auto kopyala = [this](const Tablo &t, const QString &sutun) {
            return calis(
                QStringLiteral("insert into %1 select * from %2 where %2.%3=%4").arg(hedef(t), kaynak(t), sutun, m_id));
        };
        const auto sil = [this](const Tablo &t, const QString &sutun) {
            return calis(QStringLiteral("delete from %1 where %2=%3").arg(kaynak(t), sutun, m_id));
        };
        const QString kisi = QStringLiteral("personel_id");
        const QString id = QStringLiteral("id");
        qint64 *sayilar[] = {&m_sonuc.giriscikis, &m_sonuc.ozelPlan, &m_sonuc.hesapsonuc};
        switch (m_islem) {
        case Islem::Arsivle:
            // The card last: a card whose rows are not all archived stays live.
            kopyala(kKart, id);
            for (int i = 0; i < 3; ++i)
                *sayilar[i] = kopyala(kAyrintilar[i], kisi);
            for (const Tablo &t : kAyrintilar)
                sil(t, kisi);
            sil(kKart, id);
            break;
        case Islem::GeriAl:
            kopyala(kKart, id);
            for (int i = 0; i < 3; ++i)
                *sayilar[i] = kopyala(kAyrintilar[i], kisi);
            sil(kKart, id);
            for (const Tablo &t : kAyrintilar)
                sil(t, kisi);
            break;
        case Islem::TamamenSil:
            for (int i = 0; i < 3; ++i)
                *sayilar[i] = sil(kAyrintilar[i], kisi);
            sil(kKart, id);
            break;
        }
    }

    SqlSession &m_s;
    Islem m_islem;
    QString m_id;
    Tasinan m_sonuc;
    bool m_islemli = false;
    bool m_baslangic = false;
    bool m_commit = false;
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
                        : QStringLiteral("İşlem yarıda kaldı; kayıtların bir kısmı taşınmış olabilir."));
}

} // namespace

PersonelArsivHatasi::PersonelArsivHatasi(const QString &sebep, bool degismedi)
    : std::runtime_error(pencereMetni(sebep, degismedi).toStdString())
    , m_sebep(sebep)
    , m_degismedi(degismedi)
{}
