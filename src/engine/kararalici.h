#pragma once

#include <QString>

// Who carries a verdict to the terminal: the window that holds the terminal links.
// HareketYaz calls it for every recorded pass, in the form of the program that judged
// the pass; a receiver overrides the form its program gets.
class KararAlici
{
public:
    virtual ~KararAlici() = default;

    // The management program's door windows: terminal number and `gecisdurum`; the
    // door opens for 1 (entry allowed) and 3 (exit).
    virtual void cihazagonder(int /*cihazno*/, int /*gecisdurum*/) {}
    // The control panel: terminal number, allowed flag (1 allowed, 2 refused), the name
    // written into the movement log and the card text.
    virtual void cihazagonder(int /*cihazno*/, int /*izin*/, const QString & /*isim*/, const QString & /*kartno*/) {}

protected:
    KararAlici() = default;
};
