#pragma once

#include "connectionparams.h"

#include <QString>

#include <stdexcept>

class IniFile;

// A settings value that must be a whole number and is not: the start-up stops before
// it connects and shows this message.
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The engine's settings, read the same way by both programs from section `ayarlar`.
struct EngineSettings
{
    bool kapiKontrol = false;        // `giriskontrol` = 2: the door occupancy check
    int ekCikisSaat = 20;            // `ekcikissaat`, minutes
    bool izinsizleriKaydet = false;  // `izinsizlerikaydet` exactly "1"
};

// Every key of the management program's "sorvani.ini" with its default.
struct Ayarlar
{
    EngineSettings engine;
    int hareketSilLimit = 500;
    int hareketSilSayi = 100;
    int kotaAsimi = 0;
    int tetikSuresi = 30;
    int izinliSes = 0;
    int izinsizSes = 2;
    bool elleMudahale = false;
    bool cihazKontrol = true;
    int cihazModel = 0;
    QString comPort = QStringLiteral("1");
    ConnectionParams login;
    ConnectionParams pdks;
    QString bordroAlani = QStringLiteral("199");
    QString aktarilacakGun = QStringLiteral("30");

    // Throws SettingsError when `kotaasimi` or `ekcikissaat` is not a whole number.
    static Ayarlar read(const IniFile &ini);
};

// Reads the engine's keys; throws SettingsError for a non-numeric `ekcikissaat`.
EngineSettings readEngineSettings(const IniFile &ini);

// The key of a terminal for authenticated links (terminal protocol version 2): `key` followed
// by the terminal's number in section `terminal`, else `key` there, which holds for every
// terminal; the text without blanks around it, as UTF-8. Empty where the site has set none:
// that terminal is linked by version 1, unprotected.
QByteArray terminalKey(const IniFile &ini, int cihazno);

// A settings text that must be a whole number; SettingsError names the text otherwise.
int requireInt(const QString &text);
