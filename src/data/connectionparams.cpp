/*
 * Builds a connection's settings from one settings section, where each key present replaces the
 * default, and formats them for messages.
 */
#include "connectionparams.h"

#include "inifile.h"

ConnectionParams ConnectionParams::fromIni(const IniFile &ini, const QString &section, const QString &defaultDatabase)
{
    ConnectionParams p;
    // This is set before the section is read, so a section with no `database` key uses the
    // caller's name instead of the struct's default.
    p.database = defaultDatabase;
    p.server = ini.value(section, QStringLiteral("server"), p.server);
    p.user = ini.value(section, QStringLiteral("user"), p.user);
    p.database = ini.value(section, QStringLiteral("database"), p.database);
    p.password = ini.value(section, QStringLiteral("password"), p.password);
    p.port = ini.intValue(section, QStringLiteral("port"), p.port);
    return p;
}

QString ConnectionParams::describe() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, server).arg(port).arg(database);
}
