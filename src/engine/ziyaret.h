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
