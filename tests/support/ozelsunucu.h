#pragma once

#include "connectionparams.h"

#include <QProcess>
#include <QTemporaryDir>

// A MariaDB server of one test alone, on a port and data folder of its own, which the
// test stops and starts by its process id; the shared development server is never
// touched. Grant tables are skipped: any user and password get in. The server ends
// with the test, even when the test dies.
class OzelSunucu
{
public:
    OzelSunucu();
    ~OzelSunucu() { durdur(); }

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_sunucu.processId(); } // to freeze it (SIGSTOP)
    QString hataKaydi() const;

    // Creates the data folder.
    bool kur();
    // Starts the server and waits until it takes connections.
    bool baslat();
    // By its process id, and waits for it to end.
    void durdur();
    // Freezes the server (SIGSTOP): connections stay open and nothing answers, as on
    // a hung server; coz() lets it go on (SIGCONT).
    void dondur();
    void coz();

    ConnectionParams parametreler(const QString &veritabani) const;
    // Creates the system's database `veritabani` on the running server, with the
    // system's character set and collation.
    void veritabaniOlustur(const QString &veritabani);

private:
    QStringList argumanlar() const;

    QTemporaryDir m_dir;
    quint16 m_port;
    QProcess m_sunucu;
};
