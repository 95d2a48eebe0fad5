/*
 * Runs `plan generate` against a test database holding group 3 and day types 1 and 2, then checks
 * the exit status, the messages and the rows left in the plan table. The accepted case writes one
 * plan row per date in the range, taking the week list entries in date order. Each refused case
 * must name its reason and leave the plan table empty, so a refusal never writes part of a range.
 */
#include "komutsatiri.h"
#include "testdatabase.h"

#include <QtTest>

// `sorvani plan generate` as a user runs it.
class TestCliPlan : public QObject
{
    Q_OBJECT
private:
    // Shared by every test: initTestCase writes its settings once, and init clears and reseeds it
    // before each test.
    TestDatabase m_db;

    // Puts "plan generate" in front, so each test passes only its options.
    KomutSonucu run(const QStringList &args)
    {
        return sorvani(QStringList{QStringLiteral("plan"), QStringLiteral("generate")} + args);
    }

private Q_SLOTS:
    void initTestCase() { m_db.writeSettings(); }
    void init()
    {
        // Start every test from an empty database, so rows from an earlier run cannot satisfy the
        // count checks.
        m_db.clear();
        m_db.session().exec(QStringLiteral("insert into grup (id, aciklama) values (3, 'Üretim')"));
        m_db.session().exec(QStringLiteral("insert into gun (id, aciklama) values (1, 'Hafta İçi'), (2, 'Cumartesi')"));
    }

    void writesTheWeek()
    {
        // The trailing comma makes a seventh, empty entry. The seven dates from 2024-01-01 to
        // 2024-01-07 take 1,1,1,1,1,2 and then nothing, in order.
        const KomutSonucu r
            = run({"--group", "3", "--from", "2024-01-01", "--to", "2024-01-07", "--week", "1,1,1,1,1,2,"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("7 plan rows written\n"));
        const SqlRows rows = m_db.session().select(
            QStringLiteral("select group_concat(ifnull(gun_id, '-') order by tarih) from plan where grup_id=3"));
        // ifnull turns the seventh date's missing day type into '-', so one string shows both the
        // order and the empty day.
        QCOMPARE(rows.value(0, 0).toString(), QStringLiteral("1,1,1,1,1,2,-"));
    }

    void refusesWhatItCannotUse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A valid week, reused by the rows that test other options.
        const QStringList hafta{"--week", "1,1,1,1,1,2,"};
        QTest::newRow("missing group") << QStringList{"--group", "4", "--from", "2024-01-01", "--to", "2024-01-07"}
                                              + hafta
                                       << 1 << "there is no group 4";
        // A date without a day type has no limits: a whole week of them would let the group in freely.
        QTest::newRow("no week") << QStringList{"--group", "3", "--from", "2024-01-01", "--to", "2024-01-07"} << 2
                                 << "--week is needed";
        // Seven empty entries are well formed but name nothing, so the run is refused with status
        // 1.
        QTest::newRow("a week of no day type")
            << QStringList{"--group", "3", "--from", "2024-01-01", "--to", "2024-01-07", "--week", ",,,,,,"} << 1
            << "--week names no day type";
        // 99 appears twice but the expected message names it once, before -3, in order of first
        // appearance; the valid 1s do not save the run.
        QTest::newRow("day types that do not exist")
            << QStringList{"--group", "3", "--from", "2024-01-01", "--to", "2024-01-07", "--week", "99,-3,1,1,1,1,99"}
            << 1 << "there is no day type 99, -3; nothing changed";
        // 2024-02-30 has the right shape but is no real date, so it is refused like a badly
        // written one.
        QTest::newRow("bad first date") << QStringList{"--group", "3", "--from", "2024-02-30", "--to", "2024-03-07"}
                                               + hafta
                                        << 1 << "--from needs a date as yyyy-mm-dd";
        QTest::newRow("bad last date") << QStringList{"--group", "3", "--from", "2024-01-01", "--to", "7.1.2024"}
                                              + hafta
                                       << 1 << "--to needs a date as yyyy-mm-dd";
        // Without the trailing comma there are only six entries, which the command refuses.
        QTest::newRow("six days in the week")
            << QStringList{"--group", "3", "--from", "2024-01-01", "--to", "2024-01-07", "--week", "1,1,1,1,1,2"} << 1
            << "--week needs seven day-type ids";
        // A missing required option gets status 2 and usage text, as the no-week case does; values
        // that are present but unusable get status 1.
        QTest::newRow("no group given") << QStringList{"--from", "2024-01-01", "--to", "2024-01-07"} + hafta << 2
                                        << "usage:";
    }

    void refusesWhatItCannotUse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const KomutSonucu r = run(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Each refused run must leave the plan table empty.
        QCOMPARE(m_db.session().select(QStringLiteral("select count(*) from plan")).value(0, 0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliPlan)
#include "tst_cli_plan.moc"
