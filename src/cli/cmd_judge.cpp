/*
 * Backs the judge and explain commands with one routine. It parses the card, the terminal, --at
 * and --panel, then builds the clock, session and GecisOrtami that the chosen program form needs.
 * It runs GecisKontrol or GecisAcikla and prints the verdict codes, followed by caption or
 * explanation lines.
 */
#include "ayarlar.h"
#include "cli.h"
#include "clock.h"
#include "dberror.h"
#include "gecisaciklamasi.h"
#include "geciskontrol.h"
#include "hareketgorunumu.h"
#include "kodlar.h"
#include "panelsorgu.h"
#include "sqlsession.h"

#include <QTextStream>

#include <memory>

namespace cli {

namespace {

// Judges one pass as the management program does (as the control panel does with
// --panel), at the time given or now, and prints the verdict: recorded, with its two
// captions; or, explained, as a dry run with the facts it rested on.
int judge(const char *name, const QStringList &arguments, bool explain)
{
    QStringList args = arguments;
    const QString at = takeOption(args, QStringLiteral("--at"));
    const bool panel = takeFlag(args, QStringLiteral("--panel"));
    bool terminalOk = false;
    // Once --at and --panel are removed, exactly two arguments must remain, card then terminal,
    // and the terminal must parse as an integer. Usage faults exit with 2, and database faults
    // with 1.
    const int cihazno = args.size() == 2 ? args.at(1).toInt(&terminalOk) : 0;
    if (args.size() != 2 || !terminalOk) {
        err() << "usage: sorvani " << name << " CARD TERMINAL [--at \"yyyy-mm-dd hh:mm:ss\"] [--panel]" << Qt::endl;
        return 2;
    }
    std::unique_ptr<Clock> clock;
    // Without --at the system clock gives now; with it, a FixedClock pins the pass to that moment.
    if (at.isEmpty()) {
        clock = std::make_unique<SystemClock>();
    } else {
        const QDateTime when = QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!when.isValid()) {
            err() << "sorvani: --at needs a time as \"yyyy-mm-dd hh:mm:ss\", not \"" << at << '"' << Qt::endl;
            return 2;
        }
        clock = std::make_unique<FixedClock>(when);
    }

    const std::optional<Connected> baglanti = connectFromSettings();
    if (!baglanti)
        return 1;
    const Ayarlar &ayarlar = baglanti->settings;
    QSqlDatabase db = baglanti->db;

    // The panel form runs through PanelSqlSession with the clock and gets no movement view. The
    // management form uses the plain session and the view.
    std::unique_ptr<SqlSession> session
        = panel ? std::make_unique<PanelSqlSession>(db, *clock) : std::make_unique<SqlSession>(db);
    SqlHareketGorunumu hareketler(*session);
    GecisOrtami ortam(*session, *clock);
    ortam.form = panel ? ProgramForm::Panel : ProgramForm::Yonetim;
    ortam.settings = ayarlar.engine;
    ortam.hareketler = panel ? nullptr : &hareketler;
    ortam.hareketSilLimit = ayarlar.hareketSilLimit;
    ortam.hareketSilSayi = ayarlar.hareketSilSayi;

    GecisSonucu sonuc;
    QStringList satirlar;
    try {
        if (explain) {
            const GecisAciklamasi a = GecisAcikla(ortam, args.at(0), cihazno);
            sonuc = a.sonuc;
            satirlar = a.satirlar;
        } else {
            sonuc = GecisKontrol(ortam, args.at(0), cihazno);
            satirlar << gecisdurumMetni(sonuc.gecisdurum) << durummesajMetni(sonuc.durummesaj);
        }
    } catch (const DbError &e) {
        return fail(QStringLiteral("the database %1 cannot be used: %2").arg(ayarlar.login.describe(), e.text()));
    }
    // An unrecorded verdict counts as a database fault in both modes, with the cause left to
    // Log.ini, as the message says.
    if (!sonuc.kaydedildi)
        return fail(QStringLiteral("the database %1 cannot be used: the pass was not judged (the failure is in "
                                   "Log.ini)")
                        .arg(ayarlar.login.describe()));
    // The first output line always carries the two codes; the caption or explanation lines follow
    // it.
    out() << "gecisdurum=" << sonuc.gecisdurum << " durummesaj=" << sonuc.durummesaj << '\n';
    for (const QString &satir : std::as_const(satirlar))
        out() << satir << '\n';
    out().flush();
    return 0;
}

} // namespace

int runJudge(const QStringList &args)
{
    return judge("judge", args, false);
}

int runExplain(const QStringList &args)
{
    return judge("explain", args, true);
}

} // namespace cli
