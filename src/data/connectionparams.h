#pragma once

#include <QString>

class IniFile;

// Where a program finds its database: read from a settings section (`login`, or
// `personelesitle` for the PDKS database).
struct ConnectionParams
{
    QString server = QStringLiteral("127.0.0.1"); // the MySQL server on the same computer
    int port = 3306;
    QString user = QStringLiteral("root");
    QString password = QStringLiteral("vuq");
    QString database = QStringLiteral("sorvani");

    static ConnectionParams fromIni(const IniFile &ini, const QString &section, const QString &defaultDatabase);
    QString describe() const; // "user@server:port/database", for messages
};
