/*
 * Builds the text of each SQL statement a pass reads or writes, one function per statement, with
 * every value passed through sql::quote; nothing here runs a statement. Because reads are answered
 * by exact text, any change to a string, spacing included, makes it a different statement.
 */
#include "gecissql.h"

#include "sqlliteral.h"

namespace GecisSql {

using sql::quote;

QString kartSahibi(const QString &kartno)
{
    return QStringLiteral("select id, kartno  from personel_kartlari where kartno=%1").arg(quote(kartno));
}

QString kisiGiris(const QString &kartno)
{
    // Asks the same columns as kisiCikis; the two texts differ only by a space before from, so a
    // read keyed by text treats them as separate statements.
    return QStringLiteral("select id, hesap_kod  from personel_kartlari where kartno=%1").arg(quote(kartno));
}

QString kisiCikis(const QString &kartno)
{
    return QStringLiteral("select id, hesap_kod from personel_kartlari where kartno=%1").arg(quote(kartno));
}

QString isim(const QString &kartno)
{
    return QStringLiteral("select id, adi, soyadi, kartno from personel_kartlari where kartno=%1").arg(quote(kartno));
}

QString kapiGiris(int cihazno)
{
    return QStringLiteral("select id, giris_cihaz_id from kapilar where giris_cihaz_id=%1").arg(quote(cihazno));
}

QString kapiCikis(int cihazno)
{
    // Finds the door whose exit terminal is cihazno; the second column is the door's entry
    // terminal, and KapiBul reads only the id.
    return QStringLiteral("select id, giris_cihaz_id from kapilar where cikis_cihaz_id=%1").arg(quote(cihazno));
}

QString kapiDoluKapi(int cihazno)
{
    return QStringLiteral("select id from kapilar where giris_cihaz_id=%1").arg(quote(cihazno));
}

QString kapiDoluSon(const QString &tarih, int kapi)
{
    // Reads cikisvarmi of the newest allowed entry record at that door on that day; KapiDolu
    // counts the door as full when it is 0.
    return QStringLiteral("select cikisvarmi from personel_giriscikis where (tarih=%1) and ((kapi=%2) and "
                          "(giris_izin=1)) order by id desc limit 1")
        .arg(quote(tarih), quote(kapi));
}

QString grup(int grup)
{
    return QStringLiteral("select * from grup where id=%1").arg(quote(grup));
}

QString plan(int grup, const QString &tarih)
{
    return QStringLiteral("select gun_id from plan where (grup_id=%1) AND ( tarih=%2)").arg(quote(grup), quote(tarih));
}

QString pencere(int gun, const QString &saat)
{
    // Adds the window condition with no column prefix; the time is quoted once and placed at each
    // of its four uses.
    return QStringLiteral("select id, gun_id, tip, basla, bitis, sure, giris_sayisi from gun_detay where (gun_id=%1) "
                          "AND %2")
        .arg(quote(gun), pencereSaatte(QString(), quote(saat)));
}

QString pencereSaatte(const QString &onek, const QString &saat)
{
    // Example: for 22:00 to 06:00 at 01:00 the first clause fails, but basla>bitis with
    // bitis>=01:00 holds; for 08:00 to 17:00 at 12:00 only the first clause holds.
    return QStringLiteral("((%1basla<=%2 AND %1bitis>=%2) OR (%1basla>%1bitis AND (%1basla<=%2 OR %1bitis>=%2)))")
        .arg(onek, saat);
}

QString ozel(int personel, const QString &saat, const QString &tarih)
{
    // Only a special window with basla<=saat<=bitis on that date matches; one whose start is after
    // its end never can.
    return QStringLiteral("select id, personel_id, tip, basla, bitis, sure, giris_sayisi,tarih from ozel_plan where "
                          "(personel_id=%1) AND (basla<=%2) AND (bitis>=%2) AND (tarih=%3)")
        .arg(quote(personel), quote(saat), quote(tarih));
}

QString mola(int gun)
{
    return QStringLiteral("select id, basla, bitis from mola where gun_id=%1 order by basla").arg(quote(gun));
}

QString acikZiyaretler(int personel, const QString &tarih, const QString &basla, const QString &saat)
{
    // Open, allowed visits of the day that entered between basla and saat, both ends included.
    return QStringLiteral("select id, giris_saat, cikis_saat, giris_izin,  kapi, cikisvarmi, ellegiris, ellecikis "
                          "from personel_giriscikis where (personel_id=%1) AND (tarih=%2) AND (giris_saat>=%3) AND "
                          "(giris_saat<=%4) AND (cikisvarmi=\"0\") AND (giris_izin=\"1\")")
        .arg(quote(personel), quote(tarih), quote(basla), quote(saat));
}

QString kullanim(int personel, const QString &tarih, const QString &basla, const QString &bitis)
{
    // Allowed visits of the day whose exit time lies between basla and bitis, with no filter on
    // how they were closed.
    return QStringLiteral("select id, giris_saat, cikis_saat, giris_izin, kapi, cikisvarmi from personel_giriscikis  "
                          "where (personel_id=%1) AND (tarih=%2) AND (cikis_saat>=%3) AND (cikis_saat<=%4) AND "
                          "(giris_izin=1)")
        .arg(quote(personel), quote(tarih), quote(basla), quote(bitis));
}

QString cikisAcik(int personel, const QString &tarih)
{
    return QStringLiteral("select id, giris_saat, cikis_saat, giris_izin,  kapi, cikisvarmi, ellegiris, ellecikis "
                          "from personel_giriscikis where (personel_id=%1) AND (tarih=%2) AND (cikisvarmi=\"0\") AND "
                          "(giris_izin=\"1\")")
        .arg(quote(personel), quote(tarih));
}

QString sistemKapatir(const QString &cikis, qint64 id)
{
    // ellecikis 1 marks the exit as assumed; SaklananGecisKapiAcilmadi shortens only visits closed
    // with 0.
    return QStringLiteral("update personel_giriscikis set cikis_saat=%1, ellecikis=\"1\", cikisvarmi=\"1\" where id=%2")
        .arg(quote(cikis), quote(id));
}

QString cikisKapatir(const QString &cikis, qint64 id)
{
    return QStringLiteral("update personel_giriscikis set cikis_saat=%1, ellecikis=\"0\", cikisvarmi=\"1\" where id=%2")
        .arg(quote(cikis), quote(id));
}

} // namespace GecisSql
