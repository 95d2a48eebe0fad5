/*
 * Implements `plan generate`. Options are taken out of the argument list and each is parsed and
 * checked before any connection is opened. Against the database it checks that the group exists
 * and, through HaftaDenetle, that the weekly pattern names at least one day type and only existing
 * ones; only then does PlanOlustur write the rows. A usage error returns 2, a bad value or a
 * missing row goes through fail(), and a failed connection returns 1.
 */
#include "ayarlar.h"
#include "cli.h"
#include "dberror.h"
#include "planolustur.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QTextStream>

namespace cli {

namespace {

// Accepts only the yyyy-MM-dd form; anything else gives an invalid QDate, which runPlan reports
// with the offending text.
QDate tarih(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// "1,1,1,1,1,2," : seven day-type ids, Monday first, an empty field for none.
std::optional<HaftaDuzeni> hafta(const QString &text)
{
    // Fields left empty are never assigned, so those days keep the value HaftaDuzeni starts with.
    HaftaDuzeni h;
    const QStringList alanlar = text.split(u',');
    // Splitting on every comma makes a trailing empty field count: "1,1,1,1,1,2," gives seven
    // fields with the last one empty, while the same six ids without the final comma give six
    // fields and are refused.
    if (alanlar.size() != 7)
        return std::nullopt;
    for (int i = 0; i < 7; ++i) {
        const QString a = alanlar.at(i).trimmed();
        if (a.isEmpty())
            continue;
        bool ok = false;
        // Index 0 is Monday and index 6 is Sunday, in the order of the fields; any non-numeric
        // field refuses the whole pattern.
        h[i] = a.toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return h;
}

} // namespace

// Fills a group's calendar plan for a range of dates from a weekly pattern, as the
// plan generation window does, and prints the number of plan rows written.
int runPlan(const QStringList &arguments)
{
    QStringList args = arguments;
    const QString grupText = takeOption(args, QStringLiteral("--group"));
    const QString from = takeOption(args, QStringLiteral("--from"));
    const QString to = takeOption(args, QStringLiteral("--to"));
    const QString week = takeOption(args, QStringLiteral("--week"));
    // What takeOption leaves must be exactly the word generate, so a stray word or a missing
    // option prints usage.
    if (args != QStringList{QStringLiteral("generate")} || grupText.isEmpty() || from.isEmpty() || to.isEmpty()
        || week.isEmpty()) {
        err() << "usage: sorvani plan generate --group ID --from yyyy-mm-dd --to yyyy-mm-dd "
                 "--week MON,TUE,WED,THU,FRI,SAT,SUN"
              << Qt::endl;
        // The extra line appears only when a group was given without --week, and explains why the
        // week cannot be left out.
        if (week.isEmpty() && !grupText.isEmpty())
            err() << "--week is needed: a date without a day type has no limits, and the group would pass freely"
                  << Qt::endl;
        return 2;
    }
    bool grupOk = false;
    const int grup = grupText.toInt(&grupOk);
    if (!grupOk)
        return fail(QStringLiteral("--group needs a group id, not \"%1\"").arg(grupText));
    const QDate ilk = tarih(from), son = tarih(to);
    if (!ilk.isValid())
        return fail(QStringLiteral("--from needs a date as yyyy-mm-dd, not \"%1\"").arg(from));
    if (!son.isValid())
        return fail(QStringLiteral("--to needs a date as yyyy-mm-dd, not \"%1\"").arg(to));
    const std::optional<HaftaDuzeni> h = hafta(week);
    if (!h)
        return fail(QStringLiteral("--week needs seven day-type ids, Monday first, an empty field for none "
                                   "(e.g. 1,1,1,1,1,2,), not \"%1\"")
                        .arg(week));

    const std::optional<Connected> baglanti = connectFromSettings();
    if (!baglanti)
        return 1;
    const Ayarlar &ayarlar = baglanti->settings;
    SqlSession session(baglanti->db);
    int sayi = 0;
    try {
        if (session.select(QStringLiteral("select id from grup where id=%1").arg(sql::quote(grup))).isEmpty())
            return fail(QStringLiteral("there is no group %1").arg(grup));
        // Both checks run before anything is written, so a rejected pattern returns with the plan
        // untouched, as the messages state.
        const HaftaDenetimi denetim = HaftaDenetle(session, *h);
        if (denetim.bos)
            return fail(QStringLiteral("--week names no day type: every date would have none, and the group would "
                                       "pass freely; nothing changed"));
        if (!denetim.olmayanGunler.isEmpty()) {
            QStringList n;
            for (int g : denetim.olmayanGunler)
                n << QString::number(g);
            return fail(QStringLiteral("there is no day type %1; nothing changed").arg(n.join(QLatin1String(", "))));
        }
        // PlanOlustur returns the number of rows written, which is printed only after the try
        // block succeeds.
        sayi = PlanOlustur(session, grup, ilk, son, *h);
    } catch (const DbError &e) {
        return fail(QStringLiteral("the database %1 cannot be used: %2").arg(ayarlar.login.describe(), e.text()));
    }
    out() << sayi << " plan rows written";
    // A count of zero is explained as a reversed range, since the first date must lie before the
    // last.
    if (sayi == 0)
        out() << " (the first date must lie before the last; nothing changed)";
    out() << Qt::endl;
    return 0;
}

} // namespace cli
