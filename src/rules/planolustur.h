#pragma once

#include <QDate>

#include <array>
#include <optional>

class SqlSession;

// The day type of each weekday, Monday first; none gives that weekday's rows no day
// type.
using HaftaDuzeni = std::array<std::optional<int>, 7>;

// Fills group `grup`'s calendar plan from `ilk` to `son`, both included, with the day
// type of each date's weekday, replacing the plan rows of those dates; other dates and
// other groups are not touched. Unless both dates are valid and `ilk` lies strictly
// before `son`, nothing changes. Returns the number of rows written.
//
// Either the whole range is replaced or the plan stays as it was: on a table that
// takes transactions the deletion and the insert are one; on one that does not
// (MyISAM) the new rows go in first and the old ones of the range go after them, so a
// failure half-way leaves every date with a row (at worst two for a while), never
// none. Throws DbError.
int PlanOlustur(SqlSession &session, int grup, const QDate &ilk, const QDate &son, const HaftaDuzeni &hafta);
