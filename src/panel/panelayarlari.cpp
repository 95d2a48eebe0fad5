#include "panelayarlari.h"

#include "inifile.h"

namespace {

int sayiVeya(const IniFile &ini, const char *key, int fallback)
{
    bool ok = false;
    const int v = settingsToInt(ini.value(QStringLiteral("ayarlar"), QString::fromLatin1(key)), &ok);
    return ok ? v : fallback;
}

} // namespace

PanelAyarlari PanelAyarlari::oku(const IniFile &ini)
{
    PanelAyarlari a;
    a.tetikSuresi = sayiVeya(ini, "tetiksuresi", 30);
    // Sound numbers are single bytes on the terminal.
    a.izinliSes = quint8(sayiVeya(ini, "izinlises", 0));
    a.izinsizSes = quint8(sayiVeya(ini, "izinsizses", 2));
    a.engine = readEngineSettings(ini);
    a.login = ConnectionParams::fromIni(ini, QStringLiteral("login"), QStringLiteral("sorvani"));
    return a;
}
