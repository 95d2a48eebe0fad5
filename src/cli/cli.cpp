/*
 * Holds the helpers that the command handlers share: settings read from sorvani.ini in the program
 * folder, a connection opened from them, and argument takers that remove what they consume so that
 * leftovers can be refused. Failures are printed to standard error instead of thrown.
 * readSettings, connect and connectFromSettings give an empty or invalid result on failure, and
 * the takers fill an error string that keeps only the first problem.
 */
#include "cli.h"

#include "database.h"
#include "dberror.h"
#include "programfolder.h"
#include "sqlliteral.h"

#include <QRegularExpression>
#include <QTextStream>

namespace cli {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

IniFile settings()
{
    return IniFile(ProgramFolder::file(QStringLiteral("sorvani.ini")));
}

std::optional<Ayarlar> readSettings()
{
    try {
        return Ayarlar::read(settings());
    } catch (const SettingsError &e) {
        // The bad setting is printed here, so callers only test for an empty result.
        fail(QStringLiteral("sorvani.ini: %1").arg(e.message()));
        return std::nullopt;
    }
}

QSqlDatabase connect(const ConnectionParams &params, const QString &connectionName)
{
    try {
        return Database::open(params, connectionName);
    } catch (const DbError &e) {
        err() << "sorvani: cannot connect to " << e.text() << Qt::endl;
        // A default-built QSqlDatabase is invalid, which tells callers to stop; they test isValid.
        return {};
    }
}

std::optional<Connected> connectFromSettings()
{
    std::optional<Ayarlar> ayarlar = readSettings();
    if (!ayarlar)
        return std::nullopt;
    QSqlDatabase db = connect(ayarlar->login);
    if (!db.isValid())
        return std::nullopt;
    return Connected{std::move(*ayarlar), db};
}

// Only the first occurrence is taken. Given [card, --at, v], it returns v and leaves [card]. A
// trailing --at with no value is dropped and the default returned.
QString takeOption(QStringList &args, const QString &name, const QString &defaultValue)
{
    const int i = args.indexOf(name);
    if (i < 0)
        return defaultValue;
    if (i + 1 >= args.size()) {
        args.removeAt(i);
        return defaultValue;
    }
    const QString v = args.at(i + 1);
    args.remove(i, 2);
    return v;
}

bool takeFlag(QStringList &args, const QString &name)
{
    // Removes every occurrence, so a repeated flag leaves nothing behind.
    return args.removeAll(name) > 0;
}

QDate takeDate(QStringList &args, const QString &name, QString *error)
{
    const QString text = takeOption(args, name);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // error is written only while it is still empty, so the first of several problems is the one
    // reported.
    if (!date.isValid() && error->isEmpty())
        *error = text.isEmpty() ? QStringLiteral("%1 yyyy-mm-dd is required").arg(name)
                                : QStringLiteral("%1 %2 is not a date of the form yyyy-mm-dd").arg(name, text);
    return date;
}

QString takeIds(QStringList &args, QString *error, QStringList *ids)
{
    // Checked before taking, because takeOption gives the same empty default for an absent option
    // and for one given without a value. A valueless --ids splits into one empty item, which then
    // fails the digit test.
    if (!args.contains(QStringLiteral("--ids")))
        return QStringLiteral("Tümü");
    const QStringList list = takeOption(args, QStringLiteral("--ids")).split(QLatin1Char(','));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    // Every item must be all digits, so "4,,7" or a trailing comma is refused. On refusal, ids is
    // left as it was.
    for (const QString &id : list) {
        if (!number.match(id).hasMatch()) {
            if (error->isEmpty())
                *error = QStringLiteral("--ids takes card ids separated by commas, such as 4,7,12");
            return {};
        }
    }
    if (ids)
        *ids = list;
    return sql::valueList(list);
}

std::optional<Period> takePeriod(QStringList args)
{
    Period p;
    QString error;
    p.from = takeDate(args, QStringLiteral("--from"), &error);
    p.to = takeDate(args, QStringLiteral("--to"), &error);
    // Read before takeIds removes --ids from the copy.
    p.listed = args.contains(QStringLiteral("--ids"));
    p.selection = takeIds(args, &error, &p.ids);
    // Compared only while error is empty, that is, when both dates parsed and the ids were
    // accepted.
    if (error.isEmpty() && p.to < p.from)
        error = QStringLiteral("--to %1 lies before --from %2")
                    .arg(p.to.toString(Qt::ISODate), p.from.toString(Qt::ISODate));
    // Anything left over after the known options is refused, naming the first leftover.
    if (error.isEmpty() && !args.isEmpty())
        error = QStringLiteral("unexpected argument %1").arg(args.first());
    if (!error.isEmpty()) {
        fail(error);
        return std::nullopt;
    }
    return p;
}

int fail(const QString &message)
{
    err() << "sorvani: " << message << Qt::endl;
    return 1;
}

} // namespace cli
