/*
 * Checks both variants of DeductionComputation against a real test database: Report (HesapKisi,
 * HesapGunluk) and Transfer (PuantajKisi, PuantajGunluk). Each test writes day types, plans,
 * persons and visits through DeductionFixture and runs one computation. It then compares the
 * result rows and the card totals, which the fixture reads back as pipe-joined text. One
 * DeductionComputation object carries running totals in c.totals between calls. computePersons is
 * checked against the one-person calls, against a group change made through GrupGecmisi, and
 * against a stop requested by its callback.
 */
#include "deductioncomputation.h"
#include "deductionfixture.h"
#include "grupgecmisi.h"
#include "testdatabase.h"

#include <QRandomGenerator>
#include <QtTest>

// Both variants of the computation on a real database, row by row and in the totals.
class TestDeductionComputation : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

    SqlSession &s() { return m_db->session(); }
    DeductionFixture f() { return DeductionFixture(s()); }

    static TPersonelItem person(int id, const QString &kartno, const QString &group, double hourlyWage)
    {
        // The wage is given per hour but passed on per minute: 90 becomes 1.5, which is why 5
        // excess minutes of person 1 cost 7.50.
        return TPersonelItem{QString::number(id), kartno, group, hourlyWage / 60.0};
    }

    // Day type 1: entries 10:00–12:15 (two of 10 minutes), time 13:00–15:00 (20 minutes),
    // lunch 12:00–12:30. Planned for group 1 on 2 and 3 March; 4 March has no plan.
    // Person 1 has a personal window on 3 March (which replaces the day type's) and on
    // 4 March (ignored: no plan).
    void scenario()
    {
        DeductionFixture d = f();
        d.window(1, 1, "10:00", "12:15", "00:10", 2);
        d.window(1, 2, "13:00", "15:00", "00:20", 0);
        d.pause(1, "12:00", "12:30");
        d.plan(1, "2026-03-02", 1);
        d.plan(1, "2026-03-03", 1);
        d.personalWindow(1, "2026-03-03", 2, "09:00", "17:00", "00:05", 0);
        d.personalWindow(1, "2026-03-04", 2, "09:00", "17:00", "00:05", 0);
        d.person(1, "0000000001", "1", "90");
        d.person(2, "0000000002", "1", "60");
        // Written out of order: the computation takes them by entry.
        d.visit(1, "2026-03-02", "14:00", "14:12");
        d.visit(1, "2026-03-02", "10:00", "10:08");
        d.visit(1, "2026-03-02", "10:30", "10:45");
        d.visit(1, "2026-03-02", "10:50", "", 0, 1); // refused: no part of the computation
        d.visit(1, "2026-03-02", "11:00", "11:05");
        d.visit(1, "2026-03-02", "11:50", "12:20");
        d.visit(1, "2026-03-02", "12:05", "", 1, 9); // open, closed at 12:25 inside the lunch
        d.visit(1, "2026-03-02", "13:00", "13:15");
        d.visit(1, "2026-03-03", "10:00", "10:10");
        d.visit(1, "2026-03-03", "12:10", "12:40");
        d.visit(1, "2026-03-04", "10:00", "10:30", 1, 3);
        d.visit(1, "2026-03-05", "10:00", "10:30"); // after the period
        d.visit(2, "2026-03-01", "10:00", "10:30"); // before the period
    }

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    // Each test starts from an empty database, while the connection itself is made only once, in
    // initTestCase.
    void init() { m_db->clear(); }
    void cleanupTestCase() { m_db.reset(); }

    void kisi_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("expected");

        // On 2 March, window 1 gives two entries with 10 free minutes. So 10:00–10:08 is free and
        // 10:30–10:45 has 5 over, and once both entries are used 11:00–11:05 and 11:50–12:20 are
        // charged whole. Lunch removes 12:00–12:20, leaving 10 counted. Window 2's 20 free minutes
        // are shared: 15 at 13:00 plus 12 at 14:00 leaves 7 over. On 3 March the personal window's
        // 5 free minutes give 10 − 5 = 5, then 30 − 20 of lunch = 10.
        QTest::newRow("report: counted minutes and texts")
            << int(DeductionComputation::Report)
            << QStringList{
                   "2026-03-02|10:00:00|10:08:00|1|00:08:00|8|00:08:00|00:00:00|0.00000|7",
                   "2026-03-02|10:30:00|10:45:00|1|00:15:00|15|00:15:00|00:05:00|7.50000|7",
                   "2026-03-02|11:00:00|11:05:00|1|00:05:00|5|00:05:00|00:05:00|7.50000|7",
                   "2026-03-02|11:50:00|12:20:00|1|00:30:00|10|00:10:00|00:10:00|15.00000|7",
                   "2026-03-02|12:05:00|12:25:00|1|00:20:00|0|00:00:00|00:00:00|0.00000|9",
                   "2026-03-02|13:00:00|13:15:00|1|00:15:00|15|00:15:00|00:00:00|0.00000|7",
                   "2026-03-02|14:00:00|14:12:00|1|00:12:00|12|00:12:00|00:07:00|10.50000|7",
                   "2026-03-03|10:00:00|10:10:00|1|00:10:00|10|00:10:00|00:05:00|7.50000|7",
                   "2026-03-03|12:10:00|12:40:00|1|00:30:00|10|00:10:00|00:10:00|15.00000|7",
                   "2026-03-04|10:00:00|10:30:00|1|00:30:00|0|00:00:00|00:00:00|0.00000|3",
               };
        // The transfer rows differ from the report rows only in the counted column, which holds 1
        // or 0 instead of minutes. The 4 March visit, on a day without a plan, gets a 1 there but
        // still no counted time and no cost.
        QTest::newRow("transfer: counted marks and values")
            << int(DeductionComputation::Transfer)
            << QStringList{
                   "2026-03-02|10:00:00|10:08:00|1|00:08:00|1|00:08:00|00:00:00|0.00000|7",
                   "2026-03-02|10:30:00|10:45:00|1|00:15:00|1|00:15:00|00:05:00|7.50000|7",
                   "2026-03-02|11:00:00|11:05:00|1|00:05:00|1|00:05:00|00:05:00|7.50000|7",
                   "2026-03-02|11:50:00|12:20:00|1|00:30:00|1|00:10:00|00:10:00|15.00000|7",
                   "2026-03-02|12:05:00|12:25:00|1|00:20:00|0|00:00:00|00:00:00|0.00000|9",
                   "2026-03-02|13:00:00|13:15:00|1|00:15:00|1|00:15:00|00:00:00|0.00000|7",
                   "2026-03-02|14:00:00|14:12:00|1|00:12:00|1|00:12:00|00:07:00|10.50000|7",
                   "2026-03-03|10:00:00|10:10:00|1|00:10:00|1|00:10:00|00:05:00|7.50000|7",
                   "2026-03-03|12:10:00|12:40:00|1|00:30:00|1|00:10:00|00:10:00|15.00000|7",
                   "2026-03-04|10:00:00|10:30:00|1|00:30:00|1|00:00:00|00:00:00|0.00000|3",
               };
    }

    void kisi()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, expected);
        scenario();
        // The first setting is the length in minutes given to a visit without exit: the 12:05
        // visit is closed at 12:25. The second setting is switched on in
        // kotaAsimiCountsTheWholeVisit.
        DeductionComputation c(s(), DeductionSettings{20, false});
        const QDate from(2026, 3, 2), to(2026, 3, 4);
        for (const TPersonelItem &p : {person(1, "0000000001", "1", 90), person(2, "0000000002", "1", 60)}) {
            // c.totals accumulates across calls, as gunlukAddsToTheRunningTotals shows, so it is
            // reset before each person.
            c.totals = {};
            if (variant == DeductionComputation::Report)
                c.HesapKisi(p, from, to);
            else
                c.PuantajKisi(p, from, to);
        }
        // Only person 1's visits inside 2–4 March that are not refused produce rows; the 1 March
        // and 5 March visits fall outside the period.
        QCOMPARE(f().rows(), expected);
        QCOMPARE(f().rows(true).first().section(QLatin1Char('|'), 0, 1), QStringLiteral("1|0000000001"));
        // 42 minutes at 1.50 a minute; person 2, without visits in the period, is zeroed.
        QCOMPARE(f().card(1), QStringLiteral("00:42:00|63.00"));
        QCOMPARE(f().card(2), QStringLiteral("00:00:00|0.00"));
    }

    void gunlukAddsToTheRunningTotals()
    {
        scenario();
        DeductionComputation c(s(), DeductionSettings{20, false});
        c.totals = {};
        // HesapGunluk and PuantajGunluk each compute a single day and only add to c.totals, so the
        // two days here sum into one total.
        c.HesapGunluk(person(1, "0000000001", "1", 90), QDate(2026, 3, 3));
        c.PuantajGunluk(person(1, "0000000001", "1", 90), QDate(2026, 3, 4));
        QCOMPARE(f().rows(), (QStringList{"2026-03-03|10:00:00|10:10:00|1|00:10:00|10|00:10:00|00:05:00|7.50000|7",
                                          "2026-03-03|12:10:00|12:40:00|1|00:30:00|10|00:10:00|00:10:00|15.00000|7",
                                          "2026-03-04|10:00:00|10:30:00|1|00:30:00|1|00:00:00|00:00:00|0.00000|3"}));
        // 3 March gives 5 + 10 = 15 excess minutes at 1.50, which is 22.5; 4 March has no plan and
        // adds nothing.
        QCOMPARE(c.totals.excess, 15);
        QCOMPARE(c.totals.amount, 22.5);
        QCOMPARE(f().card(1), QStringLiteral("05:00:00|99.99")); // totals are written by the Kisi routines
    }

    void kotaAsimiCountsTheWholeVisit()
    {
        scenario();
        DeductionComputation c(s(), DeductionSettings{20, true});
        c.HesapKisi(person(1, "0000000001", "1", 90), QDate(2026, 3, 2), QDate(2026, 3, 2));
        // 10:30–10:45 now counts 15 instead of 5; the rest of the day is unchanged.
        QCOMPARE(f().rows().at(1),
                 QStringLiteral("2026-03-02|10:30:00|10:45:00|1|00:15:00|15|00:15:00|00:15:00|22.50000|7"));
        // 2 March alone gives 5 + 5 + 10 + 7 = 27 excess minutes under the plain setting. The
        // extra 10 make 37, and 37 × 1.50 = 55.50.
        QCOMPARE(f().card(1), QStringLiteral("00:37:00|55.50"));
    }

    void endBeforeStartWritesZeroTotals()
    {
        scenario();
        DeductionComputation c(s(), DeductionSettings{20, false});
        // The period runs backwards, so no day is computed, yet the card is still written, with
        // zeros.
        c.HesapKisi(person(1, "0000000001", "1", 90), QDate(2026, 3, 4), QDate(2026, 3, 2));
        QVERIFY(f().rows().isEmpty());
        QCOMPARE(f().card(1), QStringLiteral("00:00:00|0.00"));
    }

    // Visits around midnight and records without times, in the report variant.
    void midnightAndMissingTimes()
    {
        DeductionFixture d = f();
        // No free time and no free entries here, so every counted minute is charged at 1.00 a
        // minute, the wage of 60 an hour.
        d.window(1, 2, "23:00", "23:59", "00:00", 0);
        d.plan(1, "2026-03-02", 1);
        d.person(1, "0000000001", "1", "60");
        d.visit(1, "2026-03-02", "23:50", "");      // open: exit 20 minutes later, past midnight
        d.visit(1, "2026-03-02", "23:55", "00:10"); // exit after midnight on the entry's date
        d.visit(1, "2026-03-02", QString(), "10:30");
        d.visit(1, "2026-03-02", "-00:10", "00:10"); // exit without entry just after midnight
        DeductionComputation c(s(), DeductionSettings{20, false});
        c.HesapKisi(person(1, "0000000001", "1", 60), QDate(2026, 3, 2), QDate(2026, 3, 2));
        // 23:55–00:10 counts -1425 minutes: its size is written whole, and costs nothing.
        QCOMPARE(f().rows(),
                 (QStringList{"2026-03-02|NULL|10:30:00|1|NULL|0|00:00:00|00:00:00|0.00000|7",
                              "2026-03-02|-00:10:00|00:10:00|1|00:20:00|0|00:00:00|00:00:00|0.00000|7",
                              "2026-03-02|23:50:00|00:10:00|1|00:20:00|20|00:20:00|00:20:00|20.00000|7",
                              "2026-03-02|23:55:00|00:10:00|1|-23:45:00|1425|23:45:00|00:00:00|0.00000|7"}));
        // Only the open 23:50 visit costs anything: its 20 assumed minutes at 1.00.
        QCOMPARE(f().card(1), QStringLiteral("00:20:00|20.00"));
    }

    // A window past midnight, written where no window refuses it, is charged as its two parts,
    // each with the whole allowance, as the door judged it: one entry before midnight and one
    // after are free, a second after midnight is charged.
    void nightWindowAsTwoParts()
    {
        DeductionFixture d = f();
        // The window runs 22:00–06:00, with 15 free minutes and one free entry.
        d.window(1, 1, "22:00", "06:00", "00:15", 1);
        d.plan(1, "2026-03-02", 1);
        d.person(1, "0000000001", "1", "60");
        d.visit(1, "2026-03-02", "01:00", "01:10");
        d.visit(1, "2026-03-02", "02:00", "02:10");
        d.visit(1, "2026-03-02", "12:00", "12:10"); // in no part
        d.visit(1, "2026-03-02", "22:30", "22:40");
        DeductionComputation c(s(), DeductionSettings{20, false});
        c.HesapKisi(person(1, "0000000001", "1", 60), QDate(2026, 3, 2), QDate(2026, 3, 2));
        // 22:30 and 01:00 each take the free entry of their own part, and 12:00 is in neither
        // part. So only 02:00–02:10 is charged: 10 minutes at 1.00.
        QCOMPARE(f().card(1), QStringLiteral("00:10:00|10.00"));
    }

    // An exit recorded a minute before its entry costs nothing in both variants, and
    // still uses the window's one entry: the next visit counts whole.
    void exitBeforeEntry_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("report") << int(DeductionComputation::Report)
                                << QStringList{"2026-03-02|11:30:00|11:29:00|1|-00:01:00|1|00:01:00|00:00:00|0.00000|7",
                                               "2026-03-02|11:40:00|11:45:00|1|00:05:00|5|00:05:00|00:05:00|5.00000|7"};
        QTest::newRow("transfer") << int(DeductionComputation::Transfer)
                                  << QStringList{
                                         "2026-03-02|11:30:00|11:29:00|1|-00:01:00|1|00:01:00|00:00:00|0.00000|7",
                                         "2026-03-02|11:40:00|11:45:00|1|00:05:00|1|00:05:00|00:05:00|5.00000|7"};
    }

    void exitBeforeEntry()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, expected);
        DeductionFixture d = f();
        d.window(1, 1, "11:00", "12:00", "00:10", 1);
        d.plan(1, "2026-03-02", 1);
        d.person(1, "0000000001", "1", "60");
        d.visit(1, "2026-03-02", "11:30", "11:29");
        d.visit(1, "2026-03-02", "11:40", "11:45");
        DeductionComputation c(s(), DeductionSettings{20, false});
        const TPersonelItem p = person(1, "0000000001", "1", 60);
        if (variant == DeductionComputation::Report)
            c.HesapKisi(p, QDate(2026, 3, 2), QDate(2026, 3, 2));
        else
            c.PuantajKisi(p, QDate(2026, 3, 2), QDate(2026, 3, 2));
        QCOMPARE(f().rows(), expected);
        // The 11:30 visit uses up the one free entry despite its negative length, so 11:40–11:45
        // is charged whole: 5 minutes at 1.00.
        QCOMPARE(f().card(1), QStringLiteral("00:05:00|5.00"));
    }

    void totalsOfADayOrMoreWrapOnTheCard()
    {
        DeductionFixture d = f();
        // A window over the whole day with nothing free, so each 08:00–17:00 visit is charged all
        // 540 of its minutes.
        d.window(1, 2, "00:00", "23:59", "00:00", 0);
        d.person(1, "0000000001", "1", "60");
        for (int day = 1; day <= 3; ++day) {
            d.plan(1, QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0')), 1);
            d.visit(1, QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0')), "08:00", "17:00");
        }
        DeductionComputation c(s(), DeductionSettings{20, false});
        c.HesapKisi(person(1, "0000000001", "1", 60), QDate(2026, 3, 1), QDate(2026, 3, 3));
        // Three days of 540 minutes give 1620 = 27 × 60.
        QCOMPARE(c.totals.excess, 27 * 60);
        // The card shows the 27 hours as 03:00:00, with the whole day dropped, while the amount
        // keeps all 1620.00.
        QCOMPARE(f().card(1), QStringLiteral("03:00:00|1620.00"));
        // A visit's 540 counted minutes are kept whole.
        QCOMPARE(f().rows().first().section(QLatin1Char('|'), 5, 6), QStringLiteral("540|09:00:00"));
    }

    // A visit counted over a day (a long time assumed for a missing exit) keeps its hours.
    void countedTimeOverADay()
    {
        DeductionFixture d = f();
        d.window(1, 2, "00:00", "23:59", "00:00", 0);
        d.plan(1, "2026-03-02", 1);
        d.person(1, "0000000001", "1", "60");
        d.visit(1, "2026-03-02", "08:00", "");
        // A visit without exit is given 1500 minutes here.
        DeductionComputation c(s(), DeductionSettings{1500, false});
        c.HesapKisi(person(1, "0000000001", "1", 60), QDate(2026, 3, 2), QDate(2026, 3, 2));
        // 08:00 plus 1500 minutes shows an exit of 09:00 and a length of 01:00:00 on the clock.
        // The counted columns keep 1500 and 25:00:00, and the amount is 1500 at 1.00 a minute.
        QCOMPARE(f().rows(),
                 QStringList{"2026-03-02|08:00:00|09:00:00|1|01:00:00|1500|25:00:00|01:00:00|1500.00000|7"});
    }

    // A move to another group prices the days before it with the group left; from the
    // move on, the card's group.
    void groupOfEachDay_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("report") << int(DeductionComputation::Report);
        QTest::newRow("transfer") << int(DeductionComputation::Transfer);
    }

    void groupOfEachDay()
    {
        QFETCH(int, variant);
        DeductionFixture d = f();
        d.window(1, 2, "00:00", "23:59", "00:20", 0); // group 1: 20 minutes a day free
        d.window(2, 2, "00:00", "23:59", "00:00", 0); // group 2: nothing free
        d.person(1, "0000000001", "1", "60");
        d.person(2, "0000000002", "1", "60"); // stays in group 1
        for (const char *day : {"2026-03-02", "2026-03-03", "2026-03-04"}) {
            d.plan(1, QString::fromLatin1(day), 1);
            d.plan(2, QString::fromLatin1(day), 2);
            d.visit(1, QString::fromLatin1(day), "10:00", "10:15");
            d.visit(2, QString::fromLatin1(day), "10:00", "10:15");
        }
        // From 4 March person 1 is in group 2, which is the group its card already names in
        // `persons`.
        QVERIFY(GrupGecmisi::grubuDegistir(s(), 1, 2, QDate(2026, 3, 4)));
        DeductionComputation c(s(), DeductionSettings{20, false});
        const QVector<TPersonelItem> persons{person(1, "0000000001", "2", 60), person(2, "0000000002", "1", 60)};
        const QVector<DeductionTotals> totals
            = c.computePersons(DeductionComputation::Variant(variant), persons, QDate(2026, 3, 2), QDate(2026, 3, 4));
        // The totals come back in the order of `persons`.
        QCOMPARE(totals[0].excess, 15);
        QCOMPARE(totals[1].excess, 0);
        QStringList excess;
        for (const QString &row : f().rows())
            excess << row.section(QLatin1Char('|'), 7, 7);
        // On 2 and 3 March person 1 is priced with group 1, whose 20 free minutes cover its 15. On
        // 4 March group 2 leaves all 15 charged. Person 2 stays in group 1 throughout.
        QCOMPARE(excess, (QStringList{"00:00:00", "00:00:00", "00:15:00", "00:00:00", "00:00:00", "00:00:00"}));
        QCOMPARE(f().card(1), QStringLiteral("00:15:00|15.00"));
    }

    void deletedCardIsLeftAlone()
    {
        scenario();
        DeductionComputation c(s(), DeductionSettings{20, false});
        // Person 7 has no card. The run changes neither existing card and adds no card.
        c.PuantajKisi(person(7, "0000000007", "1", 90), QDate(2026, 3, 2), QDate(2026, 3, 4));
        QCOMPARE(f().card(1), QStringLiteral("05:00:00|99.99"));
        QCOMPARE(f().card(2), QStringLiteral("05:00:00|99.99"));
        QCOMPARE(s().select(QStringLiteral("select count(*) from personel_kartlari")).value(0, 0).toInt(), 2);
    }

    // Many persons at once give exactly the rows and totals of one person at a time.
    void manyPersonsAsOneByOne_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("report") << int(DeductionComputation::Report);
        QTest::newRow("transfer") << int(DeductionComputation::Transfer);
    }

    void manyPersonsAsOneByOne()
    {
        QFETCH(int, variant);
        const auto v = DeductionComputation::Variant(variant);
        DeductionFixture d = f();
        // A fixed seed, so the generated visits are the same on every run.
        QRandomGenerator random(7);
        for (int dayType = 1; dayType <= 2; ++dayType) {
            d.window(dayType, 1, "08:00", "11:59", "00:10", 2);
            d.window(dayType, 2, "12:00", "17:00", "00:30", 0);
            d.pause(dayType, "10:00", "10:15");
        }
        QVector<TPersonelItem> persons;
        QStringList visits;
        for (int id = 1; id <= 250; ++id) {
            // id % 3 spreads the persons over groups 1 to 3. Only groups 1 and 2 get plans, so a
            // third of the persons are priced without a plan.
            const int group = 1 + id % 3; // group 3 has no plan
            d.person(id, QStringLiteral("K%1").arg(id), QString::number(group), QString::number(50 + id % 40));
            persons << person(id, QStringLiteral("K%1").arg(id), QString::number(group), 50 + id % 40);
            for (int day = 1; day <= 4; ++day) {
                const QString date = QStringLiteral("2026-03-0%1").arg(day);
                for (int n = 0; n < 2; ++n) {
                    // Entries fall between 08:00 and 16:59 (480 + 0..539 minutes).
                    const int entry = 8 * 60 + int(random.bounded(9 * 60));
                    // A length of 0–2, about 3 visits in 40, is stored with an empty exit.
                    const int length = int(random.bounded(40));
                    const auto time = [](int m) {
                        return sql::quote(QString::asprintf("%02d:%02d", m / 60, m % 60));
                    };
                    // Now and then a visit without exit.
                    visits << QStringLiteral("(%1, %2, %3, %4, 1)")
                                  .arg(sql::quote(id), sql::quote(date), time(entry),
                                       length < 3 ? sql::quote("") : time(entry + length));
                }
            }
            if (id % 10 == 0)
                d.personalWindow(id, "2026-03-02", 2, "08:00", "17:00", "00:05", 0);
        }
        for (int day = 1; day <= 4; ++day) {
            d.plan(1, QStringLiteral("2026-03-0%1").arg(day), 1);
            d.plan(2, QStringLiteral("2026-03-0%1").arg(day), 2);
        }
        // All 2000 visits go in with a single multi-row insert.
        s().exec(
            QStringLiteral("insert into personel_giriscikis (personel_id, tarih, giris_saat, cikis_saat, giris_izin) "
                           "values ")
            + visits.join(QLatin1Char(',')));

        const QDate from(2026, 3, 1), to(2026, 3, 4);
        DeductionComputation c(s(), DeductionSettings{20, false});
        QVector<DeductionTotals> oneByOne;
        for (const TPersonelItem &p : std::as_const(persons)) {
            c.totals = {};
            if (v == DeductionComputation::Report)
                c.HesapKisi(p, from, to);
            else
                c.PuantajKisi(p, from, to);
            oneByOne << c.totals;
        }
        // The results of the one-by-one run are taken before being cleared.
        const QStringList rows = f().rows(true);
        const QString cards = cardTotals();
        // Results and card totals are cleared, so computePersons must write all of them again.
        s().exec(
            QStringLiteral("truncate hesapsonuc; update personel_kartlari set kesintisuresi=null, toplamkesinti=null"));

        QVector<int> seen;
        // The callback receives the index of each person done; returning true lets the run go on.
        const QVector<DeductionTotals> totals = c.computePersons(v, persons, from, to, [&](int i) {
            seen << i;
            return true;
        });
        // 250 persons × 4 days × 2 visits = 2000, so every visit gets a row, including those of
        // group 3 and those without exit.
        QCOMPARE(rows.size(), 250 * 8);
        QCOMPARE(f().rows(true), rows);
        QCOMPARE(cardTotals(), cards);
        QCOMPARE(seen.size(), 250);
        // The callback is called once for each person, up to index 249.
        QCOMPARE(seen.last(), 249);
        QCOMPARE(totals.size(), oneByOne.size());
        for (int i = 0; i < totals.size(); ++i) {
            QCOMPARE(totals[i].excess, oneByOne[i].excess);
            QCOMPARE(totals[i].amount, oneByOne[i].amount);
        }
    }

    void stoppedRunKeepsWhatItComputed()
    {
        scenario();
        DeductionComputation c(s(), DeductionSettings{20, false});
        // The callback refuses after the first person, person 2, so only one total comes back.
        // Person 2, without visits in the period, is zeroed; person 1's card keeps its values and
        // no row is written.
        const QVector<DeductionTotals> totals = c.computePersons(
            DeductionComputation::Report, {person(2, "0000000002", "1", 60), person(1, "0000000001", "1", 90)},
            QDate(2026, 3, 2), QDate(2026, 3, 4), [](int) { return false; });
        QCOMPARE(totals.size(), 1);
        QVERIFY(f().rows().isEmpty());
        QCOMPARE(f().card(2), QStringLiteral("00:00:00|0.00"));
        QCOMPARE(f().card(1), QStringLiteral("05:00:00|99.99"));
    }

private:
    // Joins id|kesintisuresi|toplamkesinti of every card, ordered by id, into one string so that
    // the card totals of two runs can be compared.
    QString cardTotals()
    {
        const SqlRows r = s().select(QStringLiteral("select group_concat(concat_ws('|', id, kesintisuresi, "
                                                    "toplamkesinti) order by id) from personel_kartlari"));
        return r.value(0, 0).toString();
    }
};

QTEST_GUILESS_MAIN(TestDeductionComputation)
#include "tst_deductioncomputation.moc"
