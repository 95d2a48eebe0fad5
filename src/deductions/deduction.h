#pragma once

#include <QString>
#include <QVector>

#include <optional>

// The daily deduction computation on plain values: one person's visits of one day, the
// day's windows and breaks in, one result per visit out. Every time is whole minutes
// since midnight.

struct TimeWindow
{
    int tip = 0;         // 1 judged by number of entries; anything else by total time
    int basla = 0;       // start, inclusive
    int bitis = 0;       // end, inclusive
    int sure = 0;        // allowed time
    int girisSayisi = 0; // allowed entries
};

struct Break
{
    int basla = 0;
    int bitis = 0;
};

// The rules of a day: the day type's breaks and windows, or a personal plan's windows
// in place of the day type's. A day without a plan has neither.
struct DayRules
{
    QVector<Break> breaks;
    QVector<TimeWindow> windows;
};

// One allowed entry of the day; a time is absent when its column is empty.
struct Visit
{
    std::optional<int> entry;
    std::optional<int> exit;
    int mesaj = 0;
};

struct DeductionSettings
{
    int ekCikisSaat = 20;   // minutes taken for a visit without exit
    bool kotaAsimi = false; // within the entry quota, an overlong visit counts whole
};

struct VisitResult
{
    enum Kind {
        Counted,  // the visit began in a window and not wholly in a break
        InBreak,  // wholly in a break: counts nothing, uses nothing of its window
        NoWindow, // began outside every window (or has no entry time): counts nothing
    };

    std::optional<int> entry;  // as read
    std::optional<int> exit;   // as read, or assumed for a visit without exit
    std::optional<int> length; // exit − entry, before breaks are taken out; negative for an exit before the entry
    Kind kind = NoWindow;
    int counted = 0;   // minutes that count once breaks are taken out; negative as the length
    int excess = 0;    // minutes over the window's allowance, never negative
    double amount = 0; // excess × wage per minute, never negative
    int mesaj = 0;
};

// The running totals of one person's period.
struct DeductionTotals
{
    int excess = 0;
    double amount = 0;

    void add(const VisitResult &r)
    {
        excess += r.excess;
        amount += r.amount;
    }
};

// Computes one day. The lists may come in any order: windows and breaks are taken in
// order of start, visits in order of entry, rows with equal start keeping the order
// given. The results follow the visits in that order.
QVector<VisitResult> computeDay(const DayRules &rules, const QVector<Visit> &visits, const DeductionSettings &settings,
                                double minuteWage);

// The texts the result rows and the card's totals hold.
namespace deductiontext {

// A minutes value as the time of day it falls on, "hh:mm:00": 1440 and more wrap past
// midnight; a negative value keeps its sign.
QString timeOfDay(int minutes);
// An amount with exactly `decimals` decimals and a point, whatever the locale.
QString amount(double value, int decimals);
// An amount as a floating value, exact to the last bit (for columns the server rounds).
QString exactAmount(double value);
// The amount a card keeps of a total (two decimals, rounded as the server rounds the
// four-decimal text that the report writes).
double cardAmount(double total);

} // namespace deductiontext
