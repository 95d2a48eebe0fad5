/*
 * Reads the settings from the ini file into Ayarlar, each key falling back to its default when
 * absent. kotaasimi and ekcikissaat go through requireInt, so non-numeric text stops the read with
 * SettingsError; the other numbers and flags use IniFile's own readers. terminalKey prefers a
 * terminal's own key to the shared one.
 */
#include "ayarlar.h"

#include "inifile.h"

namespace {
const QString kAyarlar = QStringLiteral("ayarlar");
} // namespace

int requireInt(const QString &text)
{
    bool ok = false;
    // settingsToInt decides what counts as a whole number; when ok is false the text is refused
    // and named in the error.
    const int v = settingsToInt(text, &ok);
    if (!ok)
        throw SettingsError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

QByteArray terminalKey(const IniFile &ini, int cihazno)
{
    const QString section = QStringLiteral("terminal");
    const QString own = QStringLiteral("key%1").arg(cihazno);
    // A terminal's own key, such as key3 for terminal 3, is chosen whenever the entry is present,
    // even with an empty value, because contains tests presence and not content.
    const QString key
        = ini.contains(section, own) ? ini.value(section, own) : ini.value(section, QStringLiteral("key"));
    return key.trimmed().toUtf8();
}

EngineSettings readEngineSettings(const IniFile &ini)
{
    EngineSettings e;
    // Only the value 2 turns the door check on; the default 1 or any other number leaves it off.
    e.kapiKontrol = ini.intValue(kAyarlar, QStringLiteral("giriskontrol"), 1) == 2;
    e.ekCikisSaat = requireInt(ini.value(kAyarlar, QStringLiteral("ekcikissaat"), QStringLiteral("20")));
    // Compared as text against "1", so only that exact text turns recording on.
    e.izinsizleriKaydet
        = ini.value(kAyarlar, QStringLiteral("izinsizlerikaydet"), QStringLiteral("0")) == QLatin1String("1");
    return e;
}

Ayarlar Ayarlar::read(const IniFile &ini)
{
    Ayarlar a;
    a.hareketSilLimit = ini.intValue(kAyarlar, QStringLiteral("HareketSilLimit"), 500);
    a.hareketSilSayi = ini.intValue(kAyarlar, QStringLiteral("HareketSilSayi"), 100);
    // Read before the engine settings, so a bad kotaasimi is the error reported when both keys are
    // bad.
    a.kotaAsimi = requireInt(ini.value(kAyarlar, QStringLiteral("kotaasimi"), QStringLiteral("0")));
    a.engine = readEngineSettings(ini);
    a.tetikSuresi = ini.intValue(kAyarlar, QStringLiteral("tetiksuresi"), 30);
    a.izinliSes = ini.intValue(kAyarlar, QStringLiteral("izinlises"), 0);
    a.izinsizSes = ini.intValue(kAyarlar, QStringLiteral("izinsizses"), 2);
    a.elleMudahale = ini.boolValue(kAyarlar, QStringLiteral("ElleMudahale"), false);
    a.cihazKontrol = ini.boolValue(kAyarlar, QStringLiteral("CihazKontrol"), true);
    a.cihazModel = ini.intValue(kAyarlar, QStringLiteral("cihazmodel"), 0);
    a.comPort = ini.value(kAyarlar, QStringLiteral("comport"), QStringLiteral("1"));
    // Each database connection comes from its own section, with its own default database name.
    a.login = ConnectionParams::fromIni(ini, QStringLiteral("login"), QStringLiteral("sorvani"));
    a.pdks = ConnectionParams::fromIni(ini, QStringLiteral("personelesitle"), QStringLiteral("rgonsvjc_4951"));
    a.bordroAlani = ini.value(QStringLiteral("personelesitle"), QStringLiteral("bordroalani"), QStringLiteral("199"));
    a.aktarilacakGun
        = ini.value(QStringLiteral("personelesitle"), QStringLiteral("aktarilacakgun"), QStringLiteral("30"));
    return a;
}
