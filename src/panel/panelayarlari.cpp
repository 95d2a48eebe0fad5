/*
 * Builds the panel's settings from an IniFile: door time, sounds, verdict time and offline judging
 * from the "ayarlar" section with their defaults, then the engine settings and the login
 * connection parameters.
 */
#include "panelayarlari.h"

#include "inifile.h"

#include <algorithm>

PanelAyarlari PanelAyarlari::oku(const IniFile &ini)
{
    PanelAyarlari a;
    a.tetikSuresi = ini.intValue(QStringLiteral("ayarlar"), QStringLiteral("tetiksuresi"), 30);
    // Sound numbers are single bytes on the terminal.
    a.izinliSes = quint8(ini.intValue(QStringLiteral("ayarlar"), QStringLiteral("izinlises"), 0));
    a.izinsizSes = quint8(ini.intValue(QStringLiteral("ayarlar"), QStringLiteral("izinsizses"), 2));
    // A stored 50 gives 100, and a missing key gives 3000.
    a.gecisSuresi = std::max(100, ini.intValue(QStringLiteral("ayarlar"), QStringLiteral("gecissuresi"), 3000));
    a.cevrimdisi = ini.intValue(QStringLiteral("ayarlar"), QStringLiteral("cevrimdisikarar"), 1) != 0;
    a.engine = readEngineSettings(ini);
    a.login = ConnectionParams::fromIni(ini, QStringLiteral("login"), QStringLiteral("sorvani"));
    return a;
}
