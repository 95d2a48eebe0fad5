#pragma once

#include "kararalici.h"

class QWidget;

// The door window of the configured terminal family, as the main window and the pass
// engine see it. The engine hands it every verdict (KararAlici::cihazagonder with the
// terminal number and `gecisdurum`); the main window starts its pass handling when it
// shows with device control on, shows the window from "Kapılar" and "Kapı Ayarları",
// and has it end its terminal links before the toolbar's exit.
class KapiPenceresi : public KararAlici
{
public:
    // The window shown by the door commands.
    virtual QWidget *pencere() = 0;
    // Starts the pass handling: the EGS bus's start sequence, the MW line's polling.
    // Network terminals connect when their window is made and need nothing here.
    virtual void baslat() {}
    // Ends every terminal link (before the toolbar's exit).
    virtual void baglantikes() {}
};
