/*
 * Tests rebuildDeductions, which recomputes the deduction results for the cards named by a
 * selection text over a period and returns each person's totals. Each test fills the database
 * through DeductionFixture and runs the rebuild. It then checks the returned totals, the rows left
 * in hesapsonuc, the calls to the progress callback and a card's totals. A DeductionRunLock held
 * in the same program makes a second rebuild throw DeductionsBusy.
 */
#include "deductionfixture.h"
#include "deductionreport.h"
#include "testdatabase.h"

#include <QtTest>

// The run that rebuilds the results of the deduction reports.
class TestDeductionReport : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

    SqlSession &s() { return m_db->session(); }

    // Two persons of group 1 with a window by time (5 minutes) all day on 2 March.
    void persons()
    {
        DeductionFixture d(s());
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        d.plan(1, "2026-03-02", 1);
        d.person(4, "0000000004", "1", "60");
        d.person(7, "0000000007", "1", "90");
        // Person 12 comes back with zero totals.
        d.person(12, "0000000012", "", ""); // no group, no wage
        d.visit(4, "2026-03-02", "10:00", "10:15");
        d.visit(7, "2026-03-02", "10:00", "10:12");
        d.visit(12, "2026-03-02", "10:00", "10:30");
    }

    static QString describe(const QVector<PersonDeduction> &results)
    {
        QStringList out;
        for (const PersonDeduction &r : results)
            out << QStringLiteral("%1 %2 %3").arg(r.person.kartno).arg(r.totals.excess).arg(r.totals.amount);
        return out.join(QStringLiteral(", "));
    }

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    void init() { m_db->clear(); }
    void cleanupTestCase() { m_db.reset(); }

    void selection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("rows");
        // Person 4 at 60 an hour: 15 minutes less 5 free = 10, costing 10. Person 7 at 90: 12 − 5
        // = 7 at 1.5 = 10.5.
        QTest::newRow("all") << "Tümü"
                             << "0000000004 10 10, 0000000007 7 10.5, 0000000012 0 0" << 3;
        // The selection is a parenthesised list of quoted card ids.
        QTest::newRow("chosen") << "(\"12\",\"7\")"
                                << "0000000007 7 10.5, 0000000012 0 0" << 2;
    }

    void selection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, expected);
        QFETCH(int, rows);
        persons();
        // Rows of an earlier run go first.
        s().exec(QStringLiteral("insert into hesapsonuc (personel_id, tarih) values (\"99\", \"2026-01-01\")"));
        QList<QPair<int, int>> progress;
        const QVector<PersonDeduction> results
            = rebuildDeductions(s(), DeductionSettings{20, false}, selection, QDate(2026, 3, 2), QDate(2026, 3, 2),
                                [&](int done, int count) {
                                    progress << qMakePair(done, count);
                                    return true;
                                });
        QCOMPARE(describe(results), expected);
        // The count equals the persons computed, so the earlier run's row for person 99 is gone.
        QCOMPARE(s().select(QStringLiteral("select count(*) from hesapsonuc")).value(0, 0).toInt(), rows);
        // Progress is reported once before the first person and once after each: (0, n) first and
        // (n, n) last.
        QCOMPARE(progress.size(), rows + 1);
        QCOMPARE(progress.first(), qMakePair(0, rows));
        QCOMPARE(progress.last(), qMakePair(rows, rows));
        QCOMPARE(DeductionFixture(s()).card(7), QStringLiteral("00:07:00|10.50"));
    }

    void noCards()
    {
        QVERIFY(
            rebuildDeductions(s(), DeductionSettings{}, QStringLiteral("Tümü"), QDate(2026, 3, 2), QDate(2026, 3, 2))
                .isEmpty());
    }

    void stopBeforeTheFirstPerson()
    {
        persons();
        const QVector<PersonDeduction> results
            = rebuildDeductions(s(), DeductionSettings{20, false}, QStringLiteral("Tümü"), QDate(2026, 3, 2),
                                QDate(2026, 3, 2), [](int, int) { return false; });
        QVERIFY(results.isEmpty());
        QCOMPARE(DeductionFixture(s()).card(4), QStringLiteral("05:00:00|99.99"));
    }

    void secondRunIsRefused()
    {
        persons();
        const auto run = [this] {
            rebuildDeductions(s(), DeductionSettings{}, QStringLiteral("Tümü"), QDate(2026, 3, 2), QDate(2026, 3, 2));
        };
        {
            // Another run of this program (another program is refused by the server's
            // lock: see the command's test).
            DeductionRunLock running(s());
            // While the lock is held, the rebuild throws DeductionsBusy.
            QVERIFY_THROWS_EXCEPTION(DeductionsBusy, run());
        }
        // Once the lock is out of scope, the same rebuild runs and writes one row for each of the
        // three visits.
        run();
        QCOMPARE(s().select(QStringLiteral("select count(*) from hesapsonuc")).value(0, 0).toInt(), 3);
    }
};

QTEST_GUILESS_MAIN(TestDeductionReport)
#include "tst_deductionreport.moc"
