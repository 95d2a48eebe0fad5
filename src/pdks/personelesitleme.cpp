#include "personelesitleme.h"

#include "dberror.h"
#include "metin.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QRegularExpression>

void personelleriEsitle(SqlSession &sorvani, SqlSession &pdks, EsitlemeSonucu &sonuc,
                        const std::function<void(int, int)> &ilerleme)
{
    const SqlRows kartlar = pdks.select(QStringLiteral("select kartno, adi, soyadi from personel_kartlari"));
    sonuc.pdksKartSayisi = kartlar.size();
    if (ilerleme)
        ilerleme(0, kartlar.size());
    for (int i = 0; i < kartlar.size(); ++i) {
        const PdksKarti kart{kartlar.value(i, 0).toString(), kartlar.value(i, 1).toString(),
                             kartlar.value(i, 2).toString()};
        if (kart.kartno.isEmpty())
            throw DbError(0, QStringLiteral("Field '%1' must have a value").arg(QStringLiteral("kartno")));
        // One statement decides and adds, so a second program adding the same card
        // meanwhile meets the key instead of making a twin.
        // The card is stored as the terminals send its number; a card stored before as
        // PDKS writes it, or without its leading zeros, is the same card.
        const QString kartno = kartnoBicimi(kart.kartno);
        QStringList bicimler{kartno, kart.kartno,
                             QString(kartno).remove(QRegularExpression(QStringLiteral("^0+(?=[0-9]+$)")))};
        bicimler.removeDuplicates();
        const qint64 eklenen = sorvani.execAffected(
            QStringLiteral("insert into personel_kartlari (kartno, adi, soyadi) select %1, %2, %3 from dual "
                           "where not exists (select 1 from personel_kartlari where kartno in %4)")
                .arg(sql::quote(kartno), sql::quote(kart.adi), sql::quote(kart.soyadi), sql::valueList(bicimler)));
        if (eklenen > 0)
            sonuc.eklenenler << kart;
        if (ilerleme)
            ilerleme(i + 1, kartlar.size());
    }
}
