/*
 * Runs the pdks command: transfer moves the deductions of a period, and sync matches persons
 * between the program's database and the pdks one. runPdks reads the subcommand and its arguments,
 * connects from sorvani.ini, then opens the pdks connection with its settings. transfer or sync
 * then prints its report and turns each known exception into a message and status 1.
 */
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
    // The same account as the window's, without the question: it runs unattended.
    try {
        // With --ids only those cards are sent; otherwise every card that tumKartlar returns.
        istek.idlistesi = period.listed ? sql::valueList(period.ids) : kesintiaktarimi::tumKartlar(sorvani).idlistesi;
        const AktarimPlani plan = aktarimiHazirla(sorvani, pdks.session(), istek);
        // A plan that was not made ends quietly with status 0.
        if (!plan.yapildi)
            return 0;
        for (const QString &line : kesintiaktarimi::planMetni(plan))
            out() << line << '\n';
        out() << '\n';
        for (const QString &line : kesintiaktarimi::sonucMetni(aktarimiYap(pdks.session(), plan)))
            out() << line << '\n';
    } catch (const PdksUyarisi &u) {
        return fail(u.metin());
    } catch (const AktarimYarida &h) {
        // Output already written is flushed first, so the partial report comes out before the
        // error message.
        out().flush();
        return fail(kesintiaktarimi::yaridaMetni(h).join(QLatin1Char('\n')));
    } catch (const DbError &e) {
        return fail(e.text());
    } catch (const DeductionsBusy &) {
        return fail(DeductionsBusy::text());
    }
    return 0;
}

int sync(SqlSession &sorvani, PdksBaglantisi &pdks)
{
    EsitlemeSonucu sonuc;
    // The report is printed on success and also before a DbError message, so the persons handled
    // before the failure still show.
    auto report = [&] {
        for (const QString &line : esitlemeMetni(sonuc))
            out() << line << '\n';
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
    // Only transfer takes a period; sync refuses any further argument.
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
    // Both connections must open before anything is done; the pdks error text is appended to the
    // message.
    if (!pdks.baglan(ayarlar.pdks))
        return fail(QStringLiteral("%1 (%2)").arg(PdksBaglantisi::kBaglantiYok, pdks.hata()));
    return aktar ? transfer(*period, ayarlar, sorvani, pdks) : sync(sorvani, pdks);
}

} // namespace cli
