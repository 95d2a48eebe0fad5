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
    return QString::asprintf("%s%2.2d:%2.2d:00", minutes < 0 ? "-" : "", m / 60, m % 60);
}

} // namespace

int runDeductions(const QStringList &arguments)
{
    QStringList args = arguments;
    QString error;
    const QDate from = takeDate(args, QStringLiteral("--from"), &error);
    const QDate to = takeDate(args, QStringLiteral("--to"), &error);
    QStringList ids;
    const QString selection = takeIds(args, &error, &ids);
    if (!error.isEmpty())
        return fail(error);
    if (to < from)
        return fail(
            QStringLiteral("--to %1 lies before --from %2").arg(to.toString(Qt::ISODate), from.toString(Qt::ISODate)));
    if (!args.isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(args.first()));

    const Ayarlar ayarlar = Ayarlar::read(settings());
    QSqlDatabase db = connect(ayarlar.login);
    if (!db.isValid())
        return 1;
    SqlSession session(db);
    const DeductionSettings deductionSettings{ayarlar.engine.ekCikisSaat, ayarlar.kotaAsimi != 0};
    QVector<PersonDeduction> results;
    try {
        results = rebuildDeductions(session, deductionSettings, selection, from, to);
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
    for (const QString &id : std::as_const(ids)) {
        if (!found.contains(QString::number(id.toLongLong())))
            err() << "sorvani: no card with id " << id << Qt::endl;
    }
    return 0;
}

} // namespace cli
