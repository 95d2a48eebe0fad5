#pragma once

#include "connectionparams.h"
#include "sqlsession.h"

#include <QString>

#include <memory>

class IniFile;
struct Ayarlar;

// The payroll database's own connection, beside the system's, under a name of its own.
// A statement waits at most a minute for the payroll server: the link runs on the
// window thread, and a hung server must not freeze the program.
class PdksBaglantisi
{
public:
    static const QString kBaglantiYok; // "PDKS veritabanıyla bağlantı kurulamadı. ..."

    explicit PdksBaglantisi(const QString &connectionName = QStringLiteral("pdks"));
    ~PdksBaglantisi();
    PdksBaglantisi(const PdksBaglantisi &) = delete;
    PdksBaglantisi &operator=(const PdksBaglantisi &) = delete;

    // Connects anew (a connection made before is closed first). False when it fails;
    // the server's answer is in hata().
    bool baglan(const ConnectionParams &params);
    void kes();
    bool bagli() const;
    QString hata() const { return m_hata; }

    // Only while connected.
    SqlSession &session();

private:
    QString m_name;
    std::unique_ptr<SqlSession> m_session;
    QString m_hata;
};

// The keys of section `personelesitle` that the settings window writes. The payroll
// field and the day are written only when `bordroIle` is set (they were chosen from a
// payroll database the window was connected to). Changes `ayarlar` to match, and
// returns whether the file was written.
bool pdksAyarlariniYaz(IniFile &ini, Ayarlar &ayarlar, const ConnectionParams &baglanti, bool bordroIle,
                       int bordroAlani, int aktarilacakGun);
