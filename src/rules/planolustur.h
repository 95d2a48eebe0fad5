#pragma once

#include <QDate>
#include <QList>

#include <array>
#include <optional>

class SqlSession;

// The day type of each weekday, Monday first; none gives that weekday's rows no day
// type.
using HaftaDuzeni = std::array<std::optional<int>, 7>;

// What keeps a week from being generated. A date whose plan row names no day type has no
// windows, so the group passes freely then: a weekday may be left so on purpose (a Sunday), a
// whole week not. A day type that does not exist would do the same on its weekdays.
struct HaftaDenetimi
{
    QList<int> olmayanGunler; // day types of the week missing from `gun`
    bool bos = false;         // no weekday has a day type
    bool gecerli() const { return olmayanGunler.isEmpty() && !bos; }
    QString metin() const; // the refusal as the windows show it
};
HaftaDenetimi HaftaDenetle(SqlSession &session, const HaftaDuzeni &hafta);

// Fills group `grup`'s calendar plan from `ilk` to `son`, both included, with the day
// type of each date's weekday, replacing the plan rows of those dates; other dates and
// other groups are not touched. Unless both dates are valid and `ilk` lies strictly
// before `son`, nothing changes. A week that HaftaDenetle refuses throws DbError with its
// text and changes nothing. Returns the number of dates written.
//
// No date of the range has two rows at any moment, and none that had a row loses it: the
// rows there are changed in place, then the dates without one get theirs. On a table that
// takes transactions that is one; on one that does not (MyISAM) a failure half-way leaves
// some dates with the old day type, some with the new, each with one row, and running the
// generation again completes it (and takes away a second row left on a date by an earlier
// version). Throws DbError.
int PlanOlustur(SqlSession &session, int grup, const QDate &ilk, const QDate &son, const HaftaDuzeni &hafta);
