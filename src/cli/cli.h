#pragma once

#include "ayarlar.h"
#include "connectionparams.h"
#include "inifile.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <optional>

class QTextStream;

// What every command of the `sorvani` command line shares: the settings file of the
// program folder, the connection it names, and the two output streams.
namespace cli {

struct Command
{
    const char *name;
    const char *usage;   // arguments after the name
    const char *summary; // one line
    std::function<int(const QStringList &args)> run;
};

const QList<Command> &commands();

QTextStream &out();
QTextStream &err();

// "sorvani.ini" of the program folder.
IniFile settings();
// Its settings; on a value that is no number, says which and gives nothing.
std::optional<Ayarlar> readSettings();
// The connection of section `login`, opened under the given name; on failure prints
// which server and what it answered, and returns an invalid database.
QSqlDatabase connect(const ConnectionParams &params, const QString &connectionName = QStringLiteral("cli"));
// The settings and the connection they name, as a command that works on the database
// starts; nothing when either fails, with the reason printed.
struct Connected
{
    Ayarlar settings;
    QSqlDatabase db;
};
std::optional<Connected> connectFromSettings();

// Value of "--name VALUE" in args (removed from args), or the default.
QString takeOption(QStringList &args, const QString &name, const QString &defaultValue = {});
bool takeFlag(QStringList &args, const QString &name);
// Value of "--name yyyy-mm-dd" (removed from args); an invalid date, with the first
// problem put into `error` when it is still empty, when missing or no such date.
QDate takeDate(QStringList &args, const QString &name, QString *error);
// The card ids of "--ids 4,7,12" (removed from args) as a selection for `in`, or
// "Tümü" when the option is absent; empty, with `error` set, when they are no ids.
// `ids` gets the ids as given.
QString takeIds(QStringList &args, QString *error, QStringList *ids = nullptr);

// The arguments of the commands that run deductions over a period:
// "--from yyyy-mm-dd --to yyyy-mm-dd [--ids 4,7,12]", nothing else.
struct Period
{
    QDate from;
    QDate to;
    bool listed = false; // --ids given; otherwise every card
    QStringList ids;
    QString selection; // as takeIds gives it
};
// On a fault says what is wrong and gives nothing.
std::optional<Period> takePeriod(QStringList args);

// Exit status 1 with a message on standard error.
int fail(const QString &message);

} // namespace cli
