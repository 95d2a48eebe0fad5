#include "cli.h"

#include "database.h"
#include "dberror.h"
#include "programfolder.h"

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
        return {};
    }
}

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
    return args.removeAll(name) > 0;
}

int fail(const QString &message)
{
    err() << "sorvani: " << message << Qt::endl;
    return 1;
}

} // namespace cli
