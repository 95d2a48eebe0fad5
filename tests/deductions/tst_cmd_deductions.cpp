/*
 * Runs the sorvani program at SORVANI_CLI with its deductions command and checks exit status,
 * standard output and standard error. initTestCase seeds one database for all slots: a whole-day
 * tip 2 window with a five-minute allowance, two planned days for group 1, two cards and three
 * visits. Each data row and the later slots run against that same data, and the last two slots
 * change settings or hold a lock only for their own duration.
 */
#include "clirun.h"
#include "deductionfixture.h"
#include "deductionreport.h"
#include "testdatabase.h"

#include <QtTest>

// `sorvani deductions`, run as a program against a test database.
class TestCmdDeductions : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

    // Every call puts the deductions subcommand in front of the given arguments.
    static CliRun run(const QStringList &args)
    {
        return runCli(QStringLiteral(SORVANI_CLI), QStringList{QStringLiteral("deductions")} + args);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->writeSettings();
        DeductionFixture d(m_db->session());
        // Day type 1, tip 2, 00:00-23:59, allowance 00:05, no entry count; every visit below falls
        // inside it.
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        d.plan(1, "2026-03-02", 1);
        d.plan(1, "2026-03-03", 1);
        // Card 4 earns 60 an hour, 1.00 a minute; card 7 earns 90, 1.50 a minute.
        d.person(4, "0000000004", "1", "60");
        d.person(7, "0000000007", "1", "90");
        d.visit(4, "2026-03-02", "10:00", "10:15");
        d.visit(7, "2026-03-02", "10:00", "10:12");
        d.visit(7, "2026-03-03", "08:00", "09:10");
    }
    void cleanupTestCase() { m_db.reset(); }

    void command_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        // Card 4: 15 minutes less 5 is 10, at 1.00 gives 10.00. Card 7: (12-5)+(70-5) = 72
        // minutes, shown 01:12:00, at 1.50 gives 108.00.
        QTest::newRow("all cards") << QStringList{"--from", "2026-03-02", "--to", "2026-03-03"} << 0
                                   << "0000000004\t00:10:00\t10.00\n0000000007\t01:12:00\t108.00\n"
                                   << "";
        // Only 2026-03-02 for card 7: 12-5 = 7 minutes, 7 × 1.50 = 10.50; the unknown id 13 goes
        // to stderr while the run still exits 0.
        QTest::newRow("listed cards, one unknown")
            << QStringList{"--from", "2026-03-02", "--to", "2026-03-02", "--ids", "7,13"} << 0
            << "0000000007\t00:07:00\t10.50\n"
            << "no card with id 13";
        QTest::newRow("no date") << QStringList{"--to", "2026-03-02"} << 1 << ""
                                 << "--from yyyy-mm-dd is required";
        // February 2026 has no 30th day.
        QTest::newRow("bad date") << QStringList{"--from", "2026-02-30", "--to", "2026-03-02"} << 1 << ""
                                  << "--from 2026-02-30 is not a date";
        QTest::newRow("end before start") << QStringList{"--from", "2026-03-02", "--to", "2026-03-01"} << 1 << ""
                                          << "lies before";
        // A semicolon is refused as separator, unlike the comma in the listed-cards row.
        QTest::newRow("bad ids") << QStringList{"--from", "2026-03-02", "--to", "2026-03-02", "--ids", "4;7"} << 1 << ""
                                 << "--ids takes card ids";
    }

    void command()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // Stdout must match exactly, while stderr need only contain the expected text, so an empty
        // expectation accepts any stderr.
        const CliRun r = run(args);
        QCOMPARE(r.out, out);
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(r.status, status);
    }

    void unusableDatabase()
    {
        const ConnectionParams p = m_db->params();
        // Overwrites the settings file with the real login but a database name ending in _missing.
        QFile ini(m_db->folder() + QStringLiteral("sorvani.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[login]\nserver=%1\nport=%2\nuser=%3\npassword=%4\ndatabase=%5_missing\n")
                      .arg(p.server)
                      .arg(p.port)
                      .arg(p.user, p.password, p.database)
                      .toUtf8());
        ini.close();
        const CliRun r = run({"--from", "2026-03-02", "--to", "2026-03-02"});
        // Settings are restored before the checks, because a failing QCOMPARE returns at once and
        // would leave the broken file for later slots.
        m_db->writeSettings();
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("cannot connect")), qPrintable(r.err));
    }

    void refusedWhileAnotherRunIsGoingOn()
    {
        // The lock is held on the fixture's session for this whole scope, and the program must
        // stop with an error and print nothing on stdout.
        DeductionRunLock running(m_db->session());
        const CliRun r = run({"--from", "2026-03-02", "--to", "2026-03-02"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("another deduction run")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestCmdDeductions)
#include "tst_cmd_deductions.moc"
