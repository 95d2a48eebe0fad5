/*
 * Tests computeDay, which turns one day's windows, breaks and visits into one VisitResult per
 * visit. It also tests DeductionTotals and the deductiontext formatters. Helpers in the anonymous
 * namespace parse the short texts described below into DayRules and Visits and print results back
 * as text, so each data row shows input and expected output side by side. day() runs every row
 * with setting 20, its kotaasimi flag and a rate of 1.5 per minute, then checks each amount and
 * the totals; the other slots compare single formatted or rounded values.
 */
#include "deduction.h"

#include <QtTest>

// The day's computation on plain values. Fixtures are written as texts:
//   windows "tip start-end sure entries", e.g. "1 10:00-12:00 10 2"
//   breaks  "start-end"
//   visits  "entry-exit", either side may be empty: "10:00-" has no exit, "-10:30" no entry
//   results "kind exit length counted excess", kind C counted, B in a break, N no window,
//           "-" for an absent time
namespace {

// Minutes since midnight: "12:30" gives 750. A missing part reads as 0 through value(), and hours
// past 23 are not rejected.
int minuteOf(const QString &hhmm)
{
    const QStringList p = hhmm.split(QLatin1Char(':'));
    return p.value(0).toInt() * 60 + p.value(1).toInt();
}

// Both "" and "-" mean an absent time, so "10:00-" and "-10:30" each leave one side unset.
std::optional<int> optionalMinute(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("-") ? std::nullopt : std::optional<int>(minuteOf(text));
}

// Window fields go in text order: tip, start, end, sure, entries; here sure is plain minutes, not
// hh:mm as in the database fixture.
DayRules rules(const QStringList &windows, const QStringList &breaks)
{
    DayRules r;
    for (const QString &w : windows) {
        const QStringList f = w.split(QLatin1Char(' '));
        const QStringList span = f.at(1).split(QLatin1Char('-'));
        r.windows << TimeWindow{f.at(0).toInt(), minuteOf(span.at(0)), minuteOf(span.at(1)), f.at(2).toInt(),
                                f.at(3).toInt()};
    }
    for (const QString &b : breaks) {
        const QStringList span = b.split(QLatin1Char('-'));
        r.breaks << Break{minuteOf(span.at(0)), minuteOf(span.at(1))};
    }
    return r;
}

// "-" alone splits into two empty parts, so neither time is set. Every visit carries mesaj 7,
// which day() expects back unchanged.
QVector<Visit> visits(const QStringList &list)
{
    QVector<Visit> out;
    for (const QString &v : list) {
        const QStringList span = v.split(QLatin1Char('-'));
        out << Visit{optionalMinute(span.at(0)), optionalMinute(span.at(1)), 7};
    }
    return out;
}

// No wrap at 24 hours: an exit at 1450 minutes prints as 24:10.
QString timeText(const std::optional<int> &m)
{
    return m ? QString::asprintf("%02d:%02d", *m / 60, *m % 60) : QStringLiteral("-");
}

QStringList describe(const QVector<VisitResult> &results)
{
    QStringList out;
    for (const VisitResult &r : results) {
        const char kind = r.kind == VisitResult::Counted ? 'C' : r.kind == VisitResult::InBreak ? 'B' : 'N';
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(QLatin1Char(kind))
                   .arg(timeText(r.exit), r.length ? QString::number(*r.length) : QStringLiteral("-"))
                   .arg(r.counted)
                   .arg(r.excess);
    }
    return out;
}

} // namespace

class TestDeduction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void day_data()
    {
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("breaks");
        QTest::addColumn<bool>("kotaAsimi");
        QTest::addColumn<QStringList>("visits");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("totalExcess");

        // byTime is one tip 2 window with no allowance, so every counted minute is excess; lunch
        // is the break 12:00-12:30.
        const QStringList none;
        const QStringList lunch{QStringLiteral("12:00-12:30")};
        const QStringList byTime{QStringLiteral("2 11:00-13:00 0 0")};

        QTest::newRow("no plan: nothing counts, open visit still closed")
            << none << none << false << QStringList{"10:00-10:30", "11:00-"}
            << QStringList{"N 10:30 30 0 0", "N 11:20 20 0 0"} << 0;
        // The 20 of DeductionSettings shows here: the open visit from 11:00 is closed at 11:20,
        // and with no allowance all 20 minutes are excess.
        QTest::newRow("open visit closed after ekcikissaat")
            << byTime << none << false << QStringList{"11:00-"} << QStringList{"C 11:20 20 20 20"} << 20;
        // An exit at 00:00 is treated as none, so the visit is closed 20 minutes on like an open
        // one.
        QTest::newRow("exit in minute 0 is no exit")
            << byTime << none << false << QStringList{"11:00-00:00"} << QStringList{"C 11:20 20 20 20"} << 20;
        // The open visit lies wholly in the break and is closed at its end, 10:15: kind B, 15
        // minutes, nothing counted.
        QTest::newRow("open visit closed at a break's end, lying wholly in it")
            << QStringList{"2 09:00-11:00 0 0"} << QStringList{"10:00-10:15"} << false << QStringList{"10:00-"}
            << QStringList{"B 10:15 15 0 0"} << 0;
        // Entry 09:58, closed at the break's end 10:15: length 17, less 15 break minutes leaves 2
        // counted.
        QTest::newRow("open visit closed at a break's end, the break taken out")
            << QStringList{"2 09:00-11:00 0 0"} << QStringList{"10:00-10:15"} << false << QStringList{"09:58-"}
            << QStringList{"C 10:15 17 2 2"} << 2;
        // 11:50-12:20 against lunch 12:00-12:30 keeps only 11:50-12:00, so 10 minutes count.
        QTest::newRow("visit runs into a break")
            << byTime << lunch << false << QStringList{"11:50-12:20"} << QStringList{"C 12:20 30 10 10"} << 10;
        QTest::newRow("visit starts in a break")
            << byTime << lunch << false << QStringList{"12:10-12:40"} << QStringList{"C 12:40 30 10 10"} << 10;
        QTest::newRow("break inside the visit")
            << byTime << lunch << false << QStringList{"11:50-12:40"} << QStringList{"C 12:40 50 20 20"} << 20;
        QTest::newRow("two breaks, each tested against the changed visit")
            << byTime << QStringList{"11:10-11:20", "11:30-11:40"} << false << QStringList{"11:05-11:35"}
            << QStringList{"C 11:35 30 20 20"} << 20;
        // The 12:05 visit lies in lunch and leaves the single entry free, so 12:40-12:55 costs
        // 15-10 = 5.
        QTest::newRow("visit in a break uses no entry of its window")
            << QStringList{"1 11:00-13:00 10 1"} << lunch << false << QStringList{"12:05-12:10", "12:40-12:55"}
            << QStringList{"B 12:10 5 0 0", "C 12:55 15 15 5"} << 5;
        // The break visit's 5 minutes are not taken from the 10-minute allowance, so 12:40-12:50
        // costs nothing.
        QTest::newRow("visit in a break uses no time of its window")
            << QStringList{"2 11:00-13:00 10 0"} << lunch << false << QStringList{"12:05-12:10", "12:40-12:50"}
            << QStringList{"B 12:10 5 0 0", "C 12:50 10 10 0"} << 0;
        // Two entries of 10 minutes each: 8 fits, 15 costs 5, and the third visit is past the
        // quota, so all 5 minutes count; total 10.
        QTest::newRow("entry quota, kotaasimi 0")
            << QStringList{"1 10:00-12:00 10 2"} << none << false
            << QStringList{"10:00-10:08", "10:30-10:45", "11:00-11:05"}
            << QStringList{"C 10:08 8 8 0", "C 10:45 15 15 5", "C 11:05 5 5 5"} << 10;
        // With kotaasimi set, the second visit, being over its allowance, costs all 15 instead of
        // 5; total 20.
        QTest::newRow("entry quota, kotaasimi 1")
            << QStringList{"1 10:00-12:00 10 2"} << none << true
            << QStringList{"10:00-10:08", "10:30-10:45", "11:00-11:05"}
            << QStringList{"C 10:08 8 8 0", "C 10:45 15 15 15", "C 11:05 5 5 5"} << 20;
        QTest::newRow("entry quota, kotaasimi 1, a visit of exactly the allowance costs nothing")
            << QStringList{"1 10:00-12:00 10 2"} << none << true << QStringList{"10:00-10:10"}
            << QStringList{"C 10:10 10 10 0"} << 0;
        // One shared 20 minutes: 8 leaves 12, 15 costs 3 and leaves none, 5 costs all 5; total 8.
        QTest::newRow("total time") << QStringList{"2 10:00-12:00 20 0"} << none << false
                                    << QStringList{"10:00-10:08", "10:30-10:45", "11:00-11:05"}
                                    << QStringList{"C 10:08 8 8 0", "C 10:45 15 15 3", "C 11:05 5 5 5"} << 8;
        QTest::newRow("kind 0 is judged by total time")
            << QStringList{"0 10:00-12:00 5 9"} << none << false << QStringList{"10:00-10:08"}
            << QStringList{"C 10:08 8 8 3"} << 3;
        // Entries at 09:50 and 11:01 lie outside 10:00-11:00 and count nothing; entries at 10:00
        // and 11:00 count, 5 minutes each with no allowance.
        QTest::newRow("window chosen by entry, both ends included")
            << QStringList{"2 10:00-11:00 0 0"} << none << false
            << QStringList{"09:50-10:20", "10:00-10:05", "11:00-11:05", "11:01-11:05"}
            << QStringList{"N 10:20 30 0 0", "C 10:05 5 5 5", "C 11:05 5 5 5", "N 11:05 4 0 0"} << 10;
        // The entry 10:40 lies in both windows. Zero excess comes only from the second-listed
        // window starting 10:00 with its 30 minutes; the first would charge all 10.
        QTest::newRow("first window by start holds the visit")
            << QStringList{"1 10:30-12:00 0 5", "2 10:00-11:00 30 0"} << none << false << QStringList{"10:40-10:50"}
            << QStringList{"C 10:50 10 10 0"} << 0;
        // Results come out sorted by entry, with ties in input order. 10:00-10:30 takes the one
        // entry and costs 20, 10:00-10:05 is past the quota and costs 5, 11:00-11:20 costs 20;
        // total 45.
        QTest::newRow("visits taken in order of entry, equal entries as given")
            << QStringList{"1 10:00-12:00 10 1"} << none << false
            << QStringList{"11:00-11:20", "10:00-10:30", "10:00-10:05"}
            << QStringList{"C 10:30 30 30 20", "C 10:05 5 5 5", "C 11:20 20 20 20"} << 45;
        // The second visit lies in the second window, whose own 10 minutes cover its 5.
        QTest::newRow("each window keeps its own allowance")
            << QStringList{"1 10:00-11:00 10 1", "1 11:01-12:00 10 1"} << none << false
            << QStringList{"10:00-10:15", "11:10-11:15"} << QStringList{"C 10:15 15 15 5", "C 11:15 5 5 0"} << 5;
        // An exit before the entry counts negative time: it costs nothing, and neither
        // gives back nor takes allowance, though it uses an entry of its window.
        QTest::newRow("exit a minute before the entry, beyond the quota")
            << QStringList{"1 11:00-13:00 10 0"} << none << true << QStringList{"11:30-11:29"}
            << QStringList{"C 11:29 -1 -1 0"} << 0;
        // Exit 00:10 on the same date is minute 10 against an entry at 1430, so the length is
        // -1420 and costs nothing.
        QTest::newRow("exit after midnight written on the entry's date")
            << QStringList{"1 23:00-23:59 10 0"} << none << false << QStringList{"23:50-00:10"}
            << QStringList{"C 00:10 -1420 -1420 0"} << 0;
        // The backward visit takes the only entry, so 11:40-11:55 is past the quota and costs all
        // 15.
        QTest::newRow("exit before the entry uses an entry")
            << QStringList{"1 11:00-13:00 10 1"} << none << false << QStringList{"11:30-11:29", "11:40-11:55"}
            << QStringList{"C 11:29 -1 -1 0", "C 11:55 15 15 15"} << 15;
        // The -10 leaves the 10 shared minutes untouched, so 15 minutes cost 5.
        QTest::newRow("exit before the entry gives no time back")
            << QStringList{"2 11:00-13:00 10 0"} << none << false << QStringList{"11:30-11:20", "11:40-11:55"}
            << QStringList{"C 11:20 -10 -10 0", "C 11:55 15 15 5"} << 5;
        // Inside a break the negative length is kept, but nothing is counted.
        QTest::newRow("exit before the entry inside a break")
            << byTime << lunch << false << QStringList{"12:20-12:10"} << QStringList{"B 12:10 -10 0 0"} << 0;
        // 23:50 plus 20 is minute 1450, printed 24:10 instead of wrapping to the next day.
        QTest::newRow("open visit late in the day runs past midnight")
            << QStringList{"2 23:00-23:59 0 0"} << none << false << QStringList{"23:50-"}
            << QStringList{"C 24:10 20 20 20"} << 20;
        // With no entry no window is looked up, and an exit, when present, is still reported.
        QTest::newRow("no entry time: no window, no length")
            << QStringList{"2 00:00-23:59 0 0"} << none << false << QStringList{"-10:30", "-"}
            << QStringList{"N 10:30 - 0 0", "N - - 0 0"} << 0;
    }

    void day()
    {
        QFETCH(QStringList, windows);
        QFETCH(QStringList, breaks);
        QFETCH(bool, kotaAsimi);
        QFETCH(QStringList, visits);
        QFETCH(QStringList, expected);
        QFETCH(int, totalExcess);

        // ::visits names the helper, because the QFETCH variable visits hides it in this scope.
        const QVector<VisitResult> results
            = computeDay(rules(windows, breaks), ::visits(visits), DeductionSettings{20, kotaAsimi}, 1.5);
        QCOMPARE(describe(results), expected);
        DeductionTotals totals;
        for (const VisitResult &r : results) {
            // Each amount must equal its excess times the 1.5 rate passed to computeDay.
            QCOMPARE(r.amount, r.excess * 1.5);
            QCOMPARE(r.mesaj, 7);
            totals.add(r);
        }
        QCOMPARE(totals.excess, totalExcess);
        QCOMPARE(totals.amount, totalExcess * 1.5);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wage 90, 7 minutes") << deductiontext::amount(7 * (90.0 / 60.0), 5) << "10.50000";
        QTest::newRow("amount rounded to 5") << deductiontext::amount(1.0 / 3.0, 5) << "0.33333";
        // 0.0 * -1.0 is negative zero, and the text must carry no minus sign.
        QTest::newRow("zero amount") << deductiontext::amount(0.0 * -1.0, 5) << "0.00000";
        QTest::newRow("total rounded to 4") << deductiontext::amount(10.123456, 4) << "10.1235";
        // Seventeen significant digits expose the binary value stored for 0.1.
        QTest::newRow("exact amount") << deductiontext::exactAmount(0.1) << "0.10000000000000001";
        QTest::newRow("time of day") << deductiontext::timeOfDay(7) << "00:07:00";
        // Positive minutes wrap at 1440: 1450 gives 10 and 1500 gives 60.
        QTest::newRow("past midnight wraps") << deductiontext::timeOfDay(1450) << "00:10:00";
        QTest::newRow("a day of excess wraps") << deductiontext::timeOfDay(1500) << "01:00:00";
        // Negative minutes do not wrap; they keep a leading minus.
        QTest::newRow("before midnight keeps its sign") << deductiontext::timeOfDay(-10) << "-00:10:00";
    }

    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Rounding 0.134951 straight to two decimals would give 0.13, so the second row only passes if
    // the four-decimal step comes first.
    void cardAmount_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("kept");
        QTest::newRow("plain") << 10.5 << 10.5;
        QTest::newRow("four decimals first") << 0.134951 << 0.14; // "0.1350", then two decimals
        // 0.125 is exact in binary, so this is a true tie, and rounding half to even keeps 0.12.
        QTest::newRow("a tie goes to even, as the server rounds") << 0.125 << 0.12;
    }

    void cardAmount()
    {
        QFETCH(double, total);
        QFETCH(double, kept);
        // QCOMPARE compares doubles fuzzily, so tiny binary differences in the kept value still
        // pass.
        QCOMPARE(deductiontext::cardAmount(total), kept);
    }
};

QTEST_GUILESS_MAIN(TestDeduction)
#include "tst_deduction.moc"
