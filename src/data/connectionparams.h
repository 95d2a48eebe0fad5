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
    // Seconds the client waits for the connection to be made.
    int connectTimeout = 5;
    // Seconds the client waits for the server's answer to a statement, reading and
    // writing; 0 waits as long as the server takes. The management program and the
    // command line wait: a report, a console query or an upgrade step waiting on a
    // lock may take minutes, and a statement cut off by the client takes the
    // connection with it. The panel sets a limit, so a hung server cannot hold its
    // judging.
    int ioTimeout = 0;

    static ConnectionParams fromIni(const IniFile &ini, const QString &section, const QString &defaultDatabase);
    QString describe() const; // "user@server:port/database", for messages
};
