#include "kayitlar.h"

#include "hareketgorunumu.h"
#include "kararalici.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QStringList>

QString GecisKayitlari::HareketYaz(int cihazno, int gecisdurum, int izin, int durummesaj, int kapi,
                                   const QTime &saat, const QDate &tarih, const QString &kartno)
{
    SqlSession &s = m_o.session;
    const SqlRows owner = s.select(
        QStringLiteral("select id, adi, soyadi, kartno from personel_kartlari where kartno=%1").arg(sql::quote(kartno)));
    const QString isim = owner.isEmpty()
                             ? QStringLiteral("Tanımsız Kart")
                             : owner.value(0, 1).toString() + QLatin1Char(' ') + owner.value(0, 2).toString();
    s.exec(QStringLiteral("insert into hareketler (id, kartno, isim, tarih, saat, cihaz, kapi, gecisdurum, durummesaj)  "
                          "Values(\"\", %1, %2, %3, %4, %5, %6, %7, %8) ")
               .arg(sql::quote(kartno), sql::quote(isim), sql::quote(TarihMetni(tarih, m_o.form)),
                    sql::quote(saat.toString(QStringLiteral("hh:mm:ss"))), sql::quote(cihazno),
                    sql::quote(kapi < 0 ? QString() : QString::number(kapi)), sql::quote(gecisdurum),
                    sql::quote(durummesaj)));
    if (m_o.form == ProgramForm::Yonetim) {
        if (m_o.hareketler) {
            m_o.hareketler->refresh();
            if (m_o.hareketler->rowCount() > m_o.hareketSilLimit) {
                // LIMIT takes a bare number; this one comes from the settings as an int.
                s.exec(QStringLiteral("delete from hareketler order by id limit %1").arg(qMax(0, m_o.hareketSilSayi)));
                m_o.hareketler->refresh();
            }
        }
        if (m_o.alici)
            m_o.alici->cihazagonder(cihazno, gecisdurum);
    } else if (m_o.alici) {
        m_o.alici->cihazagonder(cihazno, izin, isim, kartno);
    }
    return isim;
}

void GecisKayitlari::GirisCikisYaz(const GirisCikisKaydi &k)
{
    const auto saat = [this](const std::optional<QTime> &t) {
        return t ? SaatMetni(QTime(t->hour(), t->minute()), m_o.form) : QString();
    };
    const auto sayi = [](int v) { return v < 0 ? QString() : QString::number(v); };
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
    m_o.session.exec(QStringLiteral("insert into personel_giriscikis (id, personel_id, kartno, tarih, giris_saat, "
                                    "cikis_saat, giris_izin, cihaz, kapi, cikisvarmi, ellegiris, ellecikis, mesaj) "
                                    "VALUES (")
                     + values.join(QLatin1String(", ")) + QLatin1Char(')'));
}

KapiBilgisi GecisKayitlari::KapiBul(int cihazno)
{
    SqlSession &s = m_o.session;
    const SqlRows giris =
        s.select(QStringLiteral("select id, giris_cihaz_id from kapilar where giris_cihaz_id=%1").arg(sql::quote(cihazno)));
    if (!giris.isEmpty())
        return {1, giris.value(0, 0).toInt()};
    const SqlRows cikis =
        s.select(QStringLiteral("select id, giris_cihaz_id from kapilar where cikis_cihaz_id=%1").arg(sql::quote(cihazno)));
    if (!cikis.isEmpty())
        return {2, cikis.value(0, 0).toInt()};
    return {};
}

bool GecisKayitlari::KapiDolu(int cihazno, const QDate &tarih)
{
    SqlSession &s = m_o.session;
    const SqlRows kapi =
        s.select(QStringLiteral("select id from kapilar where giris_cihaz_id=%1").arg(sql::quote(cihazno)));
    if (kapi.isEmpty())
        return false;
    const SqlRows son = s.select(QStringLiteral("select cikisvarmi from personel_giriscikis where (tarih=%1) and "
                                                "((kapi=%2) and (giris_izin=1)) order by id desc limit 1")
                                     .arg(sql::quote(TarihMetni(tarih, m_o.form)), sql::quote(kapi.value(0, 0).toInt())));
    return !son.isEmpty() && son.value(0, 0).toInt() == 0;
}
