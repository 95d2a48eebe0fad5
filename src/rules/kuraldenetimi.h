#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "ziyaret.h"

// What looks odd in a day type's time windows and breaks. Nothing of it is refused:
// the rules are stored as entered, and the windows say what they found.

namespace KuralDenetimi {

extern const QString kTersPencere;  // a window whose start is after its end
extern const QString kCakisma;      // two windows of one day type overlap
extern const QString kTersMola;     // a break whose start is after its end
extern const QString kMolaDisarida; // a break in no window

// Per window, in the order given: what is odd about it (empty: nothing). Windows
// that only touch (one ends at 12:00, the next starts at 12:00) do not overlap.
QStringList pencereler(const QList<Aralik> &pencereler);
// Per break: what is odd about it, given the day type's windows.
QStringList molalar(const QList<Aralik> &molalar, const QList<Aralik> &pencereler);

} // namespace KuralDenetimi
