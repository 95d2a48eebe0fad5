#include "cli.h"
#include "personelarsivi.h"
#include "sqlsession.h"

#include <QRegularExpression>
#include <QTextStream>

namespace cli {

namespace {

QString rows(const PersonelArsivi::Tasinan &t)
{
    return QStringLiteral("%1 entry/exit records, %2 personal permissions, %3 deduction results")
        .arg(t.giriscikis)
        .arg(t.ozelPlan)
        .arg(t.hesapsonuc);
}

} // namespace

int runPersonnel(const QStringList &args)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    const QString action = args.value(0);
    if (args.size() != 2 || !number.match(args.at(1)).hasMatch()
        || !QStringList{QStringLiteral("archive"), QStringLiteral("restore"), QStringLiteral("purge")}.contains(action))
        return fail(QStringLiteral("usage: sorvani personnel archive|restore|purge ID"));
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
