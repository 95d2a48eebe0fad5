#pragma once

#include "ayarlar.h"
#include "connectionparams.h"

#include <QtGlobal>

class IniFile;

// The control panel's settings from its "Sorvani.ini", read once at start; the panel
// never writes the file. Other keys of the file (the management program keeps its own
// in a file of the same name) are ignored.
struct PanelAyarlari
{
    int tetikSuresi = 30;   // `tetiksuresi`: door-open time on an allowed pass
    quint8 izinliSes = 0;   // `izinlises`: sound of an allowed pass
    quint8 izinsizSes = 2;  // `izinsizses`: sound of a refused pass
    int gecisSuresi = 3000; // `gecissuresi`: ms from a pass's arrival to its verdict at the latest
    bool cevrimdisi = true; // `cevrimdisikarar`: judge from the panel's copy while the database does not answer
    EngineSettings engine;  // `giriskontrol`, `ekcikissaat`, `izinsizlerikaydet`
    ConnectionParams login;

    // Throws SettingsError when `ekcikissaat` is not a whole number; a `gecissuresi`
    // below 100 ms is taken as 100.
    static PanelAyarlari oku(const IniFile &ini);
};
