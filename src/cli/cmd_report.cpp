/*
 * Implements `report`. The first argument picks a kind from kKinds, the remaining options fill a
 * RaporIstegi, and every argument is checked before a connection is made. Rapor::hazirla then
 * builds the table using the engine's ekCikisSaat and whether kotaAsimi is nonzero. RaporYazici
 * either prints its rows as lines or writes a file whose type it reads from the name.
 */
#include "ayarlar.h"
#include "cli.h"
#include "dberror.h"
#include "deductionreport.h"
#include "gridexport.h"
#include "rapor.h"
#include "raporyazici.h"
#include "sqlsession.h"

#include <QTextStream>

namespace cli {

namespace {

// Pairs a command-line kind name with the report type it selects.
struct Kind
{
    const char *name;
    RaporTuru tur;
};

const Kind kKinds[] = {
    {"detailed", RaporTuru::Ayrintili},
    {"general", RaporTuru::Genel},
    {"entries", RaporTuru::GirisSayilari},
    {"personnel", RaporTuru::PersonelListesi},
};

} // namespace

int runReport(const QStringList &arguments)
{
    QStringList args = arguments;
    // With no arguments the name is empty and matches no kind, so the kind message is printed.
    const QString kindName = args.isEmpty() ? QString() : args.takeFirst();
    const Kind *kind = nullptr;
    for (const Kind &k : kKinds) {
        if (kindName == QLatin1String(k.name))
            kind = &k;
    }
    if (!kind)
        return fail(QStringLiteral("report takes a kind first: detailed, general, entries or personnel"));

    RaporIstegi istek;
    istek.tur = kind->tur;
    QString error;
    if (istek.tur == RaporTuru::PersonelListesi) {
        // The personnel list has no period, so its date options are taken out and dropped;
        // otherwise the leftover check would refuse them.
        takeOption(args, QStringLiteral("--from"));
        takeOption(args, QStringLiteral("--to"));
    } else {
        istek.tarihinden = takeDate(args, QStringLiteral("--from"), &error);
        istek.tarihine = takeDate(args, QStringLiteral("--to"), &error);
    }
    istek.secim = takeIds(args, &error);
    // Whether --limit was given is noted before takeOption removes it, so the default text "0" is
    // never number-checked.
    const bool limited = args.contains(QStringLiteral("--limit"));
    istek.limit = takeOption(args, QStringLiteral("--limit"), QStringLiteral("0"));
    // By default only rows over the limit are kept; --all-rows turns that off.
    istek.sadeceLimitiAsanlar = !takeFlag(args, QStringLiteral("--all-rows"));
    const QString outFile = takeOption(args, QStringLiteral("--out"));
    // Date and id errors are reported here, once every option has been taken out of the list.
    if (!error.isEmpty())
        return fail(error);
    bool number = false;
    istek.limit.toInt(&number);
    if (limited && !number)
        return fail(QStringLiteral("--limit %1 is not a whole number").arg(istek.limit));
    if (!outFile.isEmpty() && !RaporYazici::turu(outFile))
        return fail(QStringLiteral("--out %1: the name ends in .xlsx, .pdf, .csv or .html").arg(outFile));
    // Refuses a --to that lies before --from, showing both dates in ISO form.
    if (Rapor::denetle(istek) == Rapor::Denetim::TarihTers)
        return fail(QStringLiteral("--to %1 lies before --from %2")
                        .arg(istek.tarihine.toString(Qt::ISODate), istek.tarihinden.toString(Qt::ISODate)));
    // Anything the option readers did not consume is refused, naming the first leftover argument.
    if (!args.isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(args.first()));

    const std::optional<Connected> baglanti = connectFromSettings();
    if (!baglanti)
        return 1;
    const Ayarlar &ayarlar = baglanti->settings;
    SqlSession session(baglanti->db);
    RaporTablosu tablo;
    try {
        tablo = Rapor::hazirla(session, {ayarlar.engine.ekCikisSaat, ayarlar.kotaAsimi != 0}, istek);
    } catch (const DbError &e) {
        return fail(QStringLiteral("%1: %2").arg(ayarlar.login.describe(), e.text()));
    } catch (const DeductionsBusy &) {
        return fail(QStringLiteral("another deduction run is going on on %1; try again when it has ended")
                        .arg(ayarlar.login.describe()));
    }

    // Without --out the rows go to standard output, one line each, and nothing is written to a
    // file.
    if (outFile.isEmpty()) {
        for (const QString &line : RaporYazici::satirlar(tablo))
            out() << line << '\n';
        return 0;
    }
    try {
        RaporYazici::yaz(tablo, outFile);
    } catch (const GridExport::ExportError &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}

} // namespace cli
