#include "ayarlar.h"
#include "cli.h"
#include "dberror.h"
#include "deductionreport.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace cli {

namespace {

QDate takeDate(QStringList &args, const QString &name, QString *error)
{
    const QString text = takeOption(args, name);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() && error->isEmpty())
        *error = text.isEmpty() ? QStringLiteral("%1 yyyy-mm-dd is required").arg(name)
                                : QStringLiteral("%1 %2 is not a date of the form yyyy-mm-dd").arg(name, text);
    return date;
}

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
    const bool listed = args.contains(QStringLiteral("--ids"));
    const QString idsText = takeOption(args, QStringLiteral("--ids"));
    if (!error.isEmpty())
        return fail(error);
    if (to < from)
        return fail(
            QStringLiteral("--to %1 lies before --from %2").arg(to.toString(Qt::ISODate), from.toString(Qt::ISODate)));
    if (!args.isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(args.first()));
    QStringList ids;
    if (listed) {
        ids = idsText.split(QLatin1Char(','));
        static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
        for (const QString &id : std::as_const(ids)) {
            if (!number.match(id).hasMatch())
                return fail(QStringLiteral("--ids takes card ids separated by commas, such as 4,7,12"));
        }
    }

    const Ayarlar ayarlar = Ayarlar::read(settings());
    QSqlDatabase db = connect(ayarlar.login);
    if (!db.isValid())
        return 1;
    SqlSession session(db);
    const DeductionSettings deductionSettings{ayarlar.engine.ekCikisSaat, ayarlar.kotaAsimi != 0};
    QVector<PersonDeduction> results;
    try {
        results = rebuildDeductions(session, deductionSettings, listed ? sql::valueList(ids) : QStringLiteral("Tümü"),
                                    from, to);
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
