#include "cli.h"
#include "dberror.h"
#include "deductionreport.h"
#include "kesintiaktarimi.h"
#include "pdksbaglantisi.h"
#include "personelesitleme.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QTextStream>

namespace cli {

namespace {

int transfer(const Period &period, const Ayarlar &ayarlar, SqlSession &sorvani, PdksBaglantisi &pdks)
{
    AktarimIstegi istek;
    istek.tarihinden = period.from;
    istek.tarihine = period.to;
    istek.bordroAlani = ayarlar.bordroAlani;
    istek.aktarilacakGun = ayarlar.aktarilacakGun;
    istek.hesap = DeductionSettings{ayarlar.engine.ekCikisSaat, ayarlar.kotaAsimi != 0};
    AktarimSonucu sonuc;
    try {
        istek.idlistesi = period.listed ? sql::valueList(period.ids) : kesintiaktarimi::tumKartlar(sorvani).idlistesi;
        sonuc = kesintileriAktar(sorvani, pdks.session(), istek);
    } catch (const PdksUyarisi &u) {
        return fail(u.metin());
    } catch (const DbError &e) {
        return fail(e.text());
    } catch (const DeductionsBusy &) {
        return fail(DeductionsBusy::text());
    }

    out() << "posting date " << sonuc.tarih.toString(Qt::ISODate) << ", payroll field " << sonuc.bordroAlani
          << (sonuc.tekIslem ? ", in one transaction" : "") << '\n';
    out() << "persons computed: " << sonuc.hesaplanan << '\n';
    for (const Avans &a : std::as_const(sonuc.silinen))
        out() << "deleted\t" << a.kartno << '\t' << a.ucret << '\n';
    for (const Avans &a : std::as_const(sonuc.yazilan))
        out() << "written\t" << a.kartno << '\t' << a.ucret << '\n';
    for (const QString &kartno : std::as_const(sonuc.pdksteOlmayanlar))
        out() << "no PDKS card\t" << kartno << '\n';
    return 0;
}

int sync(SqlSession &sorvani, PdksBaglantisi &pdks)
{
    EsitlemeSonucu sonuc;
    auto report = [&] {
        for (const PdksKarti &k : std::as_const(sonuc.eklenenler))
            out() << "added\t" << k.kartno << '\t' << k.adi << '\t' << k.soyadi << '\n';
        out() << "cards added: " << sonuc.eklenenler.size() << " of " << sonuc.pdksKartSayisi << " PDKS cards\n";
        out().flush();
    };
    try {
        personelleriEsitle(sorvani, pdks.session(), sonuc);
    } catch (const DbError &e) {
        report();
        return fail(e.text());
    }
    report();
    return 0;
}

} // namespace

int runPdks(const QStringList &arguments)
{
    QStringList args = arguments;
    const QString what = args.isEmpty() ? QString() : args.takeFirst();
    if (what != QLatin1String("transfer") && what != QLatin1String("sync"))
        return fail(QStringLiteral("pdks takes transfer or sync"));
    const bool aktar = what == QLatin1String("transfer");
    std::optional<Period> period;
    if (aktar && !(period = takePeriod(args)))
        return 1;
    if (!aktar && !args.isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(args.first()));
    const std::optional<Connected> baglanti = connectFromSettings();
    if (!baglanti)
        return 1;
    const Ayarlar &ayarlar = baglanti->settings;
    SqlSession sorvani(baglanti->db);
    PdksBaglantisi pdks;
    if (!pdks.baglan(ayarlar.pdks))
        return fail(QStringLiteral("%1 (%2)").arg(PdksBaglantisi::kBaglantiYok, pdks.hata()));
    return aktar ? transfer(*period, ayarlar, sorvani, pdks) : sync(sorvani, pdks);
}

} // namespace cli
