/*
 * Writes a pass's movement row and entry/exit record and passes its verdict on. Reads try the read
 * ahead (m_onBilgi) first, when there is one, then the session, and every write reports its
 * statements to it through yazildi. A movement row is written after the owner's name is looked up,
 * and hareketSonrasi then refreshes or trims the management program's view and calls the receiver.
 */
#include "kayitlar.h"

#include "dberror.h"
#include "gecissql.h"
#include "hareketgorunumu.h"
#include "kararalici.h"
#include "onbilgi.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QScopeGuard>
#include <QStringList>

QString GecisKayitlari::HareketYaz(int cihazno, int gecisdurum, int izin, int durummesaj, int kapi, const QTime &saat,
                                   const QDate &tarih, const QString &kartno)
{
    const QString isim = isimBul(kartno);
    const std::optional<int> sayi
        = yazVeSay({hareketSql(cihazno, gecisdurum, durummesaj, kapi, saat, tarih, kartno, isim)});
    hareketSonrasi(cihazno, gecisdurum, izin, isim, kartno, sayi);
    return isim;
}

void GecisKayitlari::GirisCikisYaz(const GirisCikisKaydi &k)
{
    exec(girisCikisSql(k));
}

// One round trip: the callers' earlier statements, then the movement row, then the record, so the
// record's failure is the last statement's.
QString GecisKayitlari::HareketVeKayitYaz(const QStringList &oncekiler, int cihazno, int gecisdurum, int izin,
                                          int durummesaj, int kapi, const QTime &saat, const QDate &tarih,
                                          const QString &kartno, const std::optional<GirisCikisKaydi> &kayit)
{
    const QString isim = isimBul(kartno);
    QStringList statements = oncekiler;
    statements << hareketSql(cihazno, gecisdurum, durummesaj, kapi, saat, tarih, kartno, isim);
    if (kayit)
        statements << girisCikisSql(*kayit);
    std::optional<int> sayi;
    try {
        sayi = yazVeSay(statements);
    } catch (const DbError &e) {
        // Only the record's failure comes after the movement row's verdict.
        if (kayit && e.sql() == statements.last())
            hareketSonrasi(cihazno, gecisdurum, izin, isim, kartno, std::nullopt);
        // The failure still reaches the caller; the verdict goes out first only when the movement
        // row is known to be written.
        throw;
    }
    hareketSonrasi(cihazno, gecisdurum, izin, isim, kartno, sayi);
    return isim;
}

std::optional<int> GecisKayitlari::yazVeSay(const QStringList &statements)
{
    const QString sayim = m_o.form == ProgramForm::Yonetim && m_o.hareketler ? m_o.hareketler->countSql() : QString();
    // What was read ahead of the tables written is stale whether or not the writes ran.
    const auto eskidi = qScopeGuard([&] {
        if (m_onBilgi)
            m_onBilgi->yazildi(statements.join(QLatin1Char(';')));
    });
    // The count goes last in the same round trip, so the rows returned answer it with no separate
    // read.
    const SqlRows sayi = m_o.session.execAll(sayim.isEmpty() ? statements : statements + QStringList{sayim});
    // No count statement, a failed call or no rows gives no count, and hareketSonrasi then
    // refreshes the view instead.
    if (sayim.isEmpty() || sayi.failed() || sayi.isEmpty())
        return std::nullopt;
    return sayi.value(0, 0).toInt();
}

QString GecisKayitlari::isimBul(const QString &kartno)
{
    const SqlRows owner = select(GecisSql::isim(kartno));
    // A card with no owner row gets Tanımsız Kart; otherwise first name, a space, last name.
    return owner.isEmpty() ? QStringLiteral("Tanımsız Kart")
                           : owner.value(0, 1).toString() + QLatin1Char(' ') + owner.value(0, 2).toString();
}

QString GecisKayitlari::hareketSql(int cihazno, int gecisdurum, int durummesaj, int kapi, const QTime &saat,
                                   const QDate &tarih, const QString &kartno, const QString &isim) const
{
    // The time keeps seconds here; a negative door number is written as an empty value.
    return QStringLiteral("insert into hareketler (id, kartno, isim, tarih, saat, cihaz, kapi, gecisdurum, "
                          "durummesaj)  Values(\"\", %1, %2, %3, %4, %5, %6, %7, %8) ")
        .arg(sql::quote(kartno), sql::quote(isim), sql::quote(TarihMetni(tarih, m_o.form)),
             sql::quote(saat.toString(QStringLiteral("hh:mm:ss"))), sql::quote(cihazno),
             sql::quote(kapi < 0 ? QString() : QString::number(kapi)), sql::quote(gecisdurum), sql::quote(durummesaj));
}

QString GecisKayitlari::girisCikisSql(const GirisCikisKaydi &k) const
{
    // Seconds are dropped, so records hold minutes, which kapiacilmadi matches as hh:mm:00; an
    // absent time or negative number becomes empty.
    const auto saat = [this](const std::optional<QTime> &t) {
        return t ? SaatMetni(QTime(t->hour(), t->minute()), m_o.form) : QString();
    };
    const auto sayi = [](int v) {
        return v < 0 ? QString() : QString::number(v);
    };
    const QStringList values = {QStringLiteral("\"\""),
                                sql::quote(sayi(k.personelId)),
                                sql::quote(k.kartno),
                                sql::quote(TarihMetni(k.tarih, m_o.form)),
                                sql::quote(saat(k.girisSaat)),
                                sql::quote(saat(k.cikisSaat)),
                                sql::quote(sayi(k.girisIzin)),
                                QStringLiteral("\"\""),
                                sql::quote(k.kapi),
                                sql::quote(k.cikisvarmi),
                                sql::quote(k.ellegiris),
                                sql::quote(k.ellecikis),
                                sql::quote(k.mesaj)};
    return QStringLiteral("insert into personel_giriscikis (id, personel_id, kartno, tarih, giris_saat, cikis_saat, "
                          "giris_izin, cihaz, kapi, cikisvarmi, ellegiris, ellecikis, mesaj) VALUES (")
           + values.join(QLatin1String(", ")) + QLatin1Char(')');
}

void GecisKayitlari::hareketSonrasi(int cihazno, int gecisdurum, int izin, const QString &isim, const QString &kartno,
                                    std::optional<int> sayi)
{
    if (m_o.form == ProgramForm::Yonetim) {
        if (m_o.hareketler) {
            gorunumuYenile(sayi);
            // Example: limit 500 and 501 rows deletes the oldest 100 by id, leaving 401; a
            // negative hareketSilSayi becomes LIMIT 0 and deletes nothing.
            if (m_o.hareketler->rowCount() > m_o.hareketSilLimit) {
                // LIMIT takes a bare number; this one comes from the settings as an int.
                gorunumuYenile(yazVeSay(
                    {QStringLiteral("delete from hareketler order by id limit %1").arg(qMax(0, m_o.hareketSilSayi))}));
            }
        }
        // The management receiver gets gecisdurum; the panel's gets the allowed flag, name and
        // card, so each form calls one overload.
        if (m_o.alici)
            m_o.alici->cihazagonder(cihazno, gecisdurum);
    } else if (m_o.alici) {
        m_o.alici->cihazagonder(cihazno, izin, isim, kartno);
    }
}

void GecisKayitlari::gorunumuYenile(std::optional<int> sayi)
{
    if (sayi)
        m_o.hareketler->counted(*sayi);
    else
        m_o.hareketler->refresh();
}

// An entry terminal is tried first, giving type 1; an exit terminal gives 2; neither gives a
// default KapiBilgisi.
KapiBilgisi GecisKayitlari::KapiBul(int cihazno)
{
    const SqlRows giris = select(GecisSql::kapiGiris(cihazno));
    if (!giris.isEmpty())
        return {1, giris.value(0, 0).toInt()};
    const SqlRows cikis = select(GecisSql::kapiCikis(cihazno));
    if (!cikis.isEmpty())
        return {2, cikis.value(0, 0).toInt()};
    return {};
}

// False when the terminal is no door's entry or the door has no allowed record that day; true when
// the newest is still open.
bool GecisKayitlari::KapiDolu(int cihazno, const QDate &tarih)
{
    const SqlRows kapi = select(GecisSql::kapiDoluKapi(cihazno));
    if (kapi.isEmpty())
        return false;
    const SqlRows son = select(GecisSql::kapiDoluSon(TarihMetni(tarih, m_o.form), kapi.value(0, 0).toInt()));
    return !son.isEmpty() && son.value(0, 0).toInt() == 0;
}

SqlRows GecisKayitlari::select(const QString &sql)
{
    if (m_onBilgi) {
        if (std::optional<SqlRows> rows = m_onBilgi->al(sql))
            return *rows;
    }
    return m_o.session.select(sql);
}

void GecisKayitlari::exec(const QString &sql)
{
    m_o.session.exec(sql);
    // Reported only after exec returns; when it throws, the read ahead is not told.
    if (m_onBilgi)
        m_onBilgi->yazildi(sql);
}
