#include "deduction.h"

#include "zaman.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

constexpr int kDay = 1440;

// Indices of `list` in order of `start`, equal starts keeping their order.
template<typename T, typename Key> QVector<int> orderByStart(const QVector<T> &list, Key start)
{
    QVector<int> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return start(list[a]) < start(list[b]); });
    return order;
}

template<typename T, typename Key> QVector<T> sortedByStart(const QVector<T> &list, Key start)
{
    QVector<T> out;
    out.reserve(list.size());
    for (int i : orderByStart(list, start))
        out << list[i];
    return out;
}

// A visit without exit ends `ekCikisSaat` minutes after its entry, or at the end of an
// earlier break that ends at or after the entry.
int assumedExit(int entry, const QVector<Break> &breaks, int ekCikisSaat)
{
    int exit = entry + ekCikisSaat;
    for (const Break &b : breaks) {
        if (entry <= b.bitis && b.bitis < exit)
            exit = b.bitis;
    }
    return exit;
}

} // namespace

QVector<VisitResult> computeDay(const DayRules &rules, const QVector<Visit> &visits, const DeductionSettings &settings,
                                double minuteWage)
{
    const QVector<Break> breaks = sortedByStart(rules.breaks, [](const Break &b) { return b.basla; });
    // Each window's allowance is used up as the day's visits go through it.
    QVector<TimeWindow> windows = sortedByStart(rules.windows, [](const TimeWindow &w) { return w.basla; });

    QVector<VisitResult> results;
    results.reserve(visits.size());
    for (int i : orderByStart(visits, [](const Visit &v) { return v.entry.value_or(INT_MIN); })) {
        const Visit &v = visits[i];
        VisitResult r;
        r.mesaj = v.mesaj % 10000;
        r.entry = v.entry;
        r.exit = v.exit;
        if (!v.entry) {
            // Without an entry time the visit belongs to no window and has no length.
            results << r;
            continue;
        }
        int entry = *v.entry;
        // An exit in minute 0 is the column's empty value: the visit has no exit.
        const bool open = !v.exit || *v.exit == 0;
        // A recorded exit before the entry (clocks of two computers apart, a clock set
        // back, a hand correction, or an exit after midnight written on the entry's date)
        // is taken as it stands: the visit has a negative counted time, which costs
        // nothing and gives no allowance back.
        int exit = open ? assumedExit(entry, breaks, settings.ekCikisSaat) : *v.exit;
        r.exit = exit;
        r.length = exit - entry;

        auto window = std::find_if(windows.begin(), windows.end(),
                                   [entry](const TimeWindow &w) { return w.basla <= entry && entry <= w.bitis; });
        if (window == windows.end()) {
            results << r;
            continue;
        }

        bool inBreak = false;
        for (const Break &b : breaks) {
            if (!(entry < b.bitis && exit > b.basla))
                continue;
            if (entry >= b.basla && exit <= b.bitis) {
                inBreak = true;
                break;
            }
            if (entry <= b.basla && exit >= b.bitis)
                exit -= b.bitis - b.basla;
            else if (entry <= b.basla)
                exit = b.basla;
            else
                entry = b.bitis;
        }
        if (inBreak) {
            r.kind = VisitResult::InBreak;
            results << r;
            continue;
        }

        const int counted = exit - entry;
        // Only time actually spent uses up allowance or costs money.
        const int spent = std::max(0, counted);
        int excess = 0;
        if (window->tip == 1) {
            if (window->girisSayisi < 1) {
                excess = spent;
            } else {
                if (spent > window->sure)
                    excess = settings.kotaAsimi ? spent : spent - window->sure;
                --window->girisSayisi;
            }
        } else {
            if (spent > window->sure)
                excess = spent - window->sure;
            window->sure = std::max(0, window->sure - spent);
        }
        r.kind = VisitResult::Counted;
        r.counted = counted;
        r.excess = excess;
        r.amount = excess * minuteWage + 0.0; // never "-0"
        results << r;
    }
    return results;
}

namespace deductiontext {

QString timeOfDay(int minutes)
{
    return minutes < 0 ? dakikaMetni(-(-minutes % kDay)) : dakikaMetni(minutes % kDay);
}

QString amount(double value, int decimals)
{
    return QString::number(value + 0.0, 'f', decimals);
}

QString exactAmount(double value)
{
    return QString::number(value + 0.0, 'g', 17);
}

double cardAmount(double total)
{
    // The server rounds the fraction of a value stored in a two-decimal column.
    const double value = amount(total, 4).toDouble();
    const double whole = std::floor(value);
    return whole + std::nearbyint((value - whole) * 100.0) / 100.0;
}

} // namespace deductiontext
