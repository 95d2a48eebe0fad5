/*
 * Runs the personnel command. It checks that the arguments are an action followed by numeric ids,
 * and only then opens the connection from the settings. Archive, restore and purge go to
 * PersonelArsivi, and a group change goes to GrupGecmisi. Each branch prints one line and returns
 * 0 on success, returns 1 when the connection fails, and reports usage, database or archive errors
 * through fail(). The group change first checks that the group row exists, then lets grubuDegistir
 * report the card's earlier group, or nothing when no card has the id.
 */
#include "cli.h"
#include "clock.h"
#include "dberror.h"
#include "grupgecmisi.h"
#include "personelarsivi.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QRegularExpression>
#include <QTextStream>

namespace cli {

namespace {

// Builds the tail of every success line from the three counts of moved rows. For example, 12, 0
// and 3 give "12 entry/exit records, 0 personal permissions, 3 deduction results".
QString rows(const PersonelArsivi::Tasinan &t)
{
    return QStringLiteral("%1 entry/exit records, %2 personal permissions, %3 deduction results")
        .arg(t.giriscikis)
        .arg(t.ozelPlan)
        .arg(t.hesapsonuc);
}

// Printed by fail() whenever the arguments fit neither form; this is checked before any connection
// is made.
const QString kUsage = QStringLiteral("usage: sorvani personnel archive|restore|purge ID | group ID GROUP");

// Moves a card to another group from today on; the days before keep the group they had.
int changeGroup(qint64 id, qint64 group)
{
    const std::optional<Connected> baglanti = connectFromSettings();
    if (!baglanti)
        return 1;
    SqlSession session(baglanti->db);
    try {
        // The group is checked first, so a missing group is reported before any card is touched;
        // sql::quote renders the id as a literal.
        if (session.select(QStringLiteral("select id from grup where id=%1").arg(sql::quote(group))).isEmpty())
            return fail(QStringLiteral("no group has id %1").arg(group));
        const QDate today = SystemClock().now().date();
        // An empty optional means no card had that id; otherwise it holds the card's earlier
        // group, which is a null value for a card that had none.
        const std::optional<QVariant> old = GrupGecmisi::grubuDegistir(session, id, group, today);
        if (!old)
            return fail(QStringLiteral("no card has id %1").arg(id));
        const QString was
            = old->isNull() ? QStringLiteral("no group") : QStringLiteral("group %1").arg(old->toString());
        // Comparing the earlier group with the requested one tells an unchanged card from a moved
        // one, so a card already in the group gets its own message.
        if (old->toLongLong() == group)
            out() << "card id " << id << " is already in group " << group << Qt::endl;
        else
            out() << "card id " << id << " moved from " << was << " to group " << group << " from "
                  << today.toString(Qt::ISODate) << Qt::endl;
    } catch (const DbError &e) {
        return fail(QStringLiteral("group of card id %1 not changed: %2").arg(id).arg(e.text()));
    }
    return 0;
}

} // namespace

int runPersonnel(const QStringList &args)
{
    // Only digits pass, so a sign, a blank or an empty text is a usage error rather than an id of
    // 0 from toLongLong.
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    const QString action = args.value(0);
    if (action == QLatin1String("group")) {
        if (args.size() != 3 || !number.match(args.at(1)).hasMatch() || !number.match(args.at(2)).hasMatch())
            return fail(kUsage);
        return changeGroup(args.at(1).toLongLong(), args.at(2).toLongLong());
    }
    // The other three actions take exactly one id, and any other action name falls through to
    // usage.
    if (args.size() != 2 || !number.match(args.at(1)).hasMatch()
        || !QStringList{QStringLiteral("archive"), QStringLiteral("restore"), QStringLiteral("purge")}.contains(action))
        return fail(kUsage);
    const qint64 id = args.at(1).toLongLong();

    const std::optional<Connected> baglanti = connectFromSettings();
    if (!baglanti)
        return 1;
    SqlSession session(baglanti->db);
    try {
        if (action == QLatin1String("archive")) {
            const PersonelArsivi::Tasinan t = PersonelArsivi::arsivle(session, id);
            out() << "card " << t.kartno << " (id " << id << ") moved to the archive with " << rows(t) << Qt::endl;
        } else if (action == QLatin1String("restore")) {
            const PersonelArsivi::Tasinan t = PersonelArsivi::geriAl(session, id);
            out() << "card " << t.kartno << " (id " << id << ") restored from the archive with " << rows(t) << Qt::endl;
        } else {
            const PersonelArsivi::Tasinan t = PersonelArsivi::tamamenSil(session, id);
            out() << "card " << t.kartno << " (id " << id << ") deleted for good with " << rows(t) << Qt::endl;
        }
    } catch (const PersonelArsivHatasi &e) {
        // degismedi says whether the failed move left the data as it was; when it did not, the
        // message asks for the same command to be run again to complete the move.
        return fail(QStringLiteral("%1 of card id %2 failed: %3; %4")
                        .arg(action)
                        .arg(id)
                        .arg(e.sebep(), e.degismedi() ? QStringLiteral("nothing was changed")
                                                      : QStringLiteral("the move stopped half-way: run the same "
                                                                       "command again to complete it")));
    }
    return 0;
}

} // namespace cli
