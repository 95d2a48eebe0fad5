/*
 * Runs the deductions command. It parses a period, connects with the login of sorvani.ini and
 * rebuilds the deductions of the selected cards over that period. It then prints one tab-separated
 * line per card: card number, excess time and amount.
 */
#include "ayarlar.h"
#include "cli.h"
#include "dberror.h"
#include "deductionreport.h"
#include "sqlsession.h"

#include <QSet>
#include <QTextStream>

namespace cli {

namespace {

// Hours may pass 24: the card keeps the time of day, this line the whole total.
QString duration(int minutes)
{
    const int m = std::abs(minutes);
    // -125 gives -02:05:00 and 1500 gives 25:00:00; the sign is written once, in front of the
    // absolute value.
    return QString::asprintf("%s%2.2d:%2.2d:00", minutes < 0 ? "-" : "", m / 60, m % 60);
}

} // namespace

int runDeductions(const QStringList &arguments)
{
    const std::optional<Period> period = takePeriod(arguments);
    if (!period)
        return 1;
    const QStringList &ids = period->ids;
    const Ayarlar ayarlar = Ayarlar::read(settings());
    QSqlDatabase db = connect(ayarlar.login);
    if (!db.isValid())
        return 1;
    SqlSession session(db);
    // Any nonzero kotaAsimi turns the quota setting on.
    const DeductionSettings deductionSettings{ayarlar.engine.ekCikisSaat, ayarlar.kotaAsimi != 0};
    QVector<PersonDeduction> results;
    try {
        results = rebuildDeductions(session, deductionSettings, period->selection, period->from, period->to);
    } catch (const DbError &e) {
        return fail(QStringLiteral("%1: %2").arg(ayarlar.login.describe(), e.text()));
    } catch (const DeductionsBusy &) {
        return fail(QStringLiteral("another deduction run is going on on %1; try again when it has ended")
                        .arg(ayarlar.login.describe()));
    }

    QSet<QString> found;
    for (const PersonDeduction &r : std::as_const(results)) {
        found.insert(r.person.id);
        out() << r.person.kartno << '\t' << duration(r.totals.excess) << '\t'
              << QString::number(deductiontext::cardAmount(r.totals.amount), 'f', 2) << '\n';
    }
    // Each requested id is normalized through toLongLong, so 007 matches a result id of 7. Ids
    // with no result are reported on standard error, and the exit status stays 0.
    for (const QString &id : std::as_const(ids)) {
        if (!found.contains(QString::number(id.toLongLong())))
            err() << "sorvani: no card with id " << id << Qt::endl;
    }
    return 0;
}

} // namespace cli
