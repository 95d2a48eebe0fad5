#pragma once

#include <QVector>

#include <utility>

// A visit or a break: from, to, in minutes since midnight.
struct Aralik
{
    int basla = 0;
    int bitis = 0;
};

// Counts the visits of a window with the time spent in breaks taken out, going
// through the breaks in order of start: a break that covers a visit drops it (it is
// not counted), one inside it shortens it, one over its end or its start cuts it
// there. Returns (visits counted, minutes).
std::pair<int, int> ziyaretSay(const QVector<Aralik> &ziyaretler, const QVector<Aralik> &molalar);

// The last minute of a day: a window's part before midnight ends there.
constexpr int kGunSonu = 23 * 60 + 59;

// A window whose start lies after its end would run past midnight. The windows refuse to
// store one and offer its two parts instead: from its start to 23:59 and from 00:00 to its
// end, each a window of its own with the whole allowance, on the dates of its day type (the
// part after midnight holds on the morning of such a date, not the next). A row written
// otherwise (the command line, the SQL console, an older version) is judged, explained and
// charged as those two parts, so that no night passes unchecked. A window that does not run
// past midnight is its only part.
QVector<Aralik> geceParcalari(const Aralik &pencere);
// The part of the window that holds at minute `simdi` (the window holds then).
Aralik geceParcasi(const Aralik &pencere, int simdi);
