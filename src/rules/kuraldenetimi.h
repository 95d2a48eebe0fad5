#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "ziyaret.h"

// What looks odd in a day type's time windows and breaks. The windows window stores
// the rules as entered, and says what it found, with one exception: a window that runs past
// midnight is not stored as one row; the window offers the two rows it splits into.

namespace KuralDenetimi {

extern const QString kTersPencere;  // a window whose start is after its end (stored elsewhere)
extern const QString kCakisma;      // two windows of one day type overlap
extern const QString kTersMola;     // a break whose start is after its end
extern const QString kMolaDisarida; // a break in no window
extern const QString kGeceReddi;    // a window past midnight that was not split is not stored

// Per window, in the order given: what is odd about it (empty: nothing). Windows
// that only touch (one ends at 12:00, the next starts at 12:00) do not overlap. A window
// past midnight counts as its two parts (geceParcalari).
QStringList pencereler(const QList<Aralik> &pencereler);
// Per break: what is odd about it, given the day type's windows.
QStringList molalar(const QList<Aralik> &molalar, const QList<Aralik> &pencereler);

// Whether a window runs past midnight: it cannot be stored as one row.
inline bool geceyiGeciyor(const Aralik &pencere)
{
    return pencere.basla > pencere.bitis;
}
// A personal permission holds on its own date only, from its start to its end: one past
// midnight never holds. What refuses to store it, saying how such a night is entered: as two
// rows, one to 23:59 on its date and one from 00:00 on the next date.
QString geceIzniReddi(const Aralik &izin, const QDate &tarih);
// The question that offers to split such a window into its two rows, saying what the split
// does to the allowance of its kind (`tip` 1: `girisSayisi` entries; else `sure` minutes).
QString geceBolmeSorusu(const Aralik &pencere, int tip, int sure, int girisSayisi);

} // namespace KuralDenetimi
