/*
 * Copies the payroll cards this system lacks into personel_kartlari, then lists this system's
 * incomplete cards and turns a run's result into text. personelleriEsitle reads every payroll card
 * in one select and inserts each through a conditional insert that checks every stored form of its
 * number. It fills EsitlemeSonucu as it goes and ends by calling eksikKartlar. esitlemeMetni
 * renders that result as the lines the user sees, and progress goes through the optional callback.
 */
#include "personelesitleme.h"

#include "dberror.h"
#include "eksikkart.h"
#include "metin.h"
#include "sqlliteral.h"
#include "sqlsession.h"

void personelleriEsitle(SqlSession &sorvani, SqlSession &pdks, EsitlemeSonucu &sonuc,
                        const std::function<void(int, int)> &ilerleme)
{
    // All payroll cards are read before any insert, so the count handed to ilerleme is known from
    // the first call.
    const SqlRows kartlar = pdks.select(QStringLiteral("select kartno, adi, soyadi from personel_kartlari"));
    sonuc.pdksKartSayisi = kartlar.size();
    if (ilerleme)
        ilerleme(0, kartlar.size());
    for (int i = 0; i < kartlar.size(); ++i) {
        const PdksKarti kart{kartlar.value(i, 0).toString(), kartlar.value(i, 1).toString(),
                             kartlar.value(i, 2).toString()};
        // An empty number throws instead of being skipped: the run stops here, and the cards added
        // so far are already in sonuc.
        if (kart.kartno.isEmpty())
            throw DbError(0, QStringLiteral("Field '%1' must have a value").arg(QStringLiteral("kartno")));
        // With kKartNoUzunlugu at 16, a 17-character number goes to reddedilenler and is not
        // truncated; progress is still reported for it.
        if (kart.kartno.size() > kKartNoUzunlugu) {
            sonuc.reddedilenler << kart;
            if (ilerleme)
                ilerleme(i + 1, kartlar.size());
            continue;
        }
        // One statement decides and adds, so a second program adding the same card
        // meanwhile meets the key instead of making a twin.
        // The card is stored as the terminals send its number; a card stored before as
        // PDKS writes it, or without its leading zeros, is the same card.
        const QString kartno = kartnoBicimi(kart.kartno);
        // Three forms are looked for: the terminal form, the number as payroll holds it, and the
        // terminal form without leading zeros. When two of them coincide, removeDuplicates drops
        // the repeat from the IN list.
        QStringList bicimler{kartno, kart.kartno, kartnoSifirsiz(kartno)};
        bicimler.removeDuplicates();
        // execAffected gives the rows inserted: 1 for a new card, 0 when some form already exists.
        // Only real additions therefore reach eklenenler.
        const qint64 eklenen = sorvani.execAffected(
            QStringLiteral("insert into personel_kartlari (kartno, adi, soyadi) select %1, %2, %3 from dual "
                           "where not exists (select 1 from personel_kartlari where kartno in %4)")
                .arg(sql::quote(kartno), sql::quote(kart.adi), sql::quote(kart.soyadi), sql::valueList(bicimler)));
        if (eklenen > 0)
            sonuc.eklenenler << PdksKarti{kartno, kart.adi, kart.soyadi}; // as the card now holds it
        if (ilerleme)
            ilerleme(i + 1, kartlar.size());
    }
    // Computed after the loop, so eksikler covers every incomplete card in this system, the new
    // ones and the older ones alike.
    sonuc.eksikler = eksikKartlar(sorvani);
}

QVector<EksikKarti> eksikKartlar(SqlSession &sorvani)
{
    // The fourth column is a boolean for "has a group that exists in grup" and the fifth is the
    // raw wage; EksikKart::eksikler turns both into the text of what is missing, while the WHERE
    // from EksikKart::kosul keeps only incomplete cards.
    const SqlRows r = sorvani.select(
        QStringLiteral("select p.kartno, p.adi, p.soyadi, p.hesap_kod is not null and exists (select 1 from grup as g "
                       "where g.id = p.hesap_kod), p.saatucreti_1 from personel_kartlari as p where %1 order by "
                       "p.kartno")
            .arg(EksikKart::kosul()));
    QVector<EksikKarti> out;
    for (int i = 0; i < r.size(); ++i)
        out << EksikKarti{r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                          EksikKart::eksikler(r.value(i, 3).toInt() != 0, r.value(i, 4))};
    return out;
}

QStringList esitlemeMetni(const EsitlemeSonucu &sonuc)
{
    // trimmed runs before the four-space indent is prepended, so an empty name or surname leaves
    // no trailing space, yet the indent survives.
    auto kart = [](const QString &kartno, const QString &adi, const QString &soyadi) {
        return QStringLiteral("    ") + QStringLiteral("%1 %2 %3").arg(kartno, adi, soyadi).trimmed();
    };
    // The count line always appears, even for zero cards; the rejected and incomplete sections
    // appear only when they are non-empty.
    QStringList out{
        QStringLiteral("PDKS'deki %1 karttan %2 kart eklendi.").arg(sonuc.pdksKartSayisi).arg(sonuc.eklenenler.size())};
    for (const PdksKarti &k : sonuc.eklenenler)
        out << kart(k.kartno, k.adi, k.soyadi);
    if (!sonuc.reddedilenler.isEmpty()) {
        out << QStringLiteral("Alınmayan: %1 kart (kart numarası %2 karakterden uzun)")
                   .arg(sonuc.reddedilenler.size())
                   .arg(kKartNoUzunlugu);
        for (const PdksKarti &k : sonuc.reddedilenler)
            out << kart(k.kartno, k.adi, k.soyadi);
    }
    if (!sonuc.eksikler.isEmpty()) {
        out << QStringLiteral("Grubu ya da saatlik ücreti girilmemiş kart: %1. Grubu olmayan kapıdan geçemez, "
                              "ücreti olmayanın kesintisi 0 çıkar.")
                   .arg(sonuc.eksikler.size());
        for (const EksikKarti &k : sonuc.eksikler)
            out << kart(k.kartno, k.adi, k.soyadi) + QStringLiteral(" (%1)").arg(k.eksikler);
    }
    return out;
}
