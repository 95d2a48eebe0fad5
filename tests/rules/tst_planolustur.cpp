/*
 * Tests PlanOlustur, which writes one plan row per date of a range for a group, taking each date's
 * day type from a seven-slot week starting on Monday. Every test resets the database and adds day
 * types 1 to 9. ranges and failureHalfWay run on both InnoDB and MyISAM by altering the plan
 * table's engine. plan() renders the table as sorted "group date daytype" strings so whole results
 * compare in one step. cleanup drops the failure triggers and restores InnoDB so no test leaks
 * setup into the next.
 */
#include "dberror.h"
#include "planolustur.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QtTest>

// Plan generation on both table engines: which rows a range and a week give, what it
// leaves alone, and that a failure half-way never leaves a date without its row.
class TestPlanOlustur : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;
    // Every statement goes through this session of the test database.
    SqlSession &s() { return m_db.session(); }

    // "grup tarih gun" of every plan row, by group and date; an empty day type as "-".
    QStringList plan()
    {
        const SqlRows r
            = s().select(QStringLiteral("select grup_id, tarih, gun_id from plan order by grup_id, tarih, id"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QStringLiteral("%1 %2 %3")
                       .arg(r.value(i, 0).toString(), r.value(i, 1).toDate().toString(Qt::ISODate),
                            r.value(i, 2).isNull() ? QStringLiteral("-") : r.value(i, 2).toString());
        return out;
    }

    void useEngine(const QString &engine) { s().exec(QStringLiteral("alter table plan engine=%1").arg(engine)); }

private Q_SLOTS:
    void init()
    {
        m_db.clear();
        s().exec(QStringLiteral("insert into gun (id, aciklama) values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), "
                                "(5, 'e'), (6, 'f'), (7, 'g'), (8, 'h'), (9, 'i')"));
    }
    void cleanup()
    {
        // Dropped here as well so a test that fails before its own drop leaves no trigger behind.
        s().exec(QStringLiteral("drop trigger if exists plan_bozuk"));
        s().exec(QStringLiteral("drop trigger if exists plan_bozuk_degisiklik"));
        useEngine(QStringLiteral("InnoDB"));
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QDate>("ilk");
        QTest::addColumn<QDate>("son");
        QTest::addColumn<QList<int>>("hafta"); // 0: no day type
        QTest::addColumn<int>("written");
        QTest::addColumn<QStringList>("after");

        // Index 0 is Monday: 2024-01-01 is a Monday and gets 1, while 2024-01-06, a Saturday, gets
        // 6.
        const QList<int> week{1, 2, 3, 4, 5, 6, 7};
        // Rows of another group and of a date before the range, which generation must leave as
        // they are.
        const QStringList other{"(2, '2024-01-02', 9)", "(1, '2023-12-31', 9)"};
        for (const char *engine : {"InnoDB", "MyISAM"}) {
            const QString e = QString::fromLatin1(engine);
            auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", engine, name) << e;
            };
            row("a week, Monday to Sunday")
                << QStringList() << QDate(2024, 1, 1) << QDate(2024, 1, 7) << week << 7
                << QStringList{"1 2024-01-01 1", "1 2024-01-02 2", "1 2024-01-03 3", "1 2024-01-04 4",
                               "1 2024-01-05 5", "1 2024-01-06 6", "1 2024-01-07 7"};
            row("two days") << QStringList() << QDate(2024, 1, 6) << QDate(2024, 1, 7) << week << 2
                            << QStringList{"1 2024-01-06 6", "1 2024-01-07 7"};
            // A range whose first and last dates are equal writes nothing, and the existing row
            // keeps day type 9.
            row("equal dates change nothing") << QStringList{"(1, '2024-01-03', 9)"} << QDate(2024, 1, 3)
                                              << QDate(2024, 1, 3) << week << 0 << QStringList{"1 2024-01-03 9"};
            row("first date after the last") << QStringList{"(1, '2024-01-03', 9)"} << QDate(2024, 1, 4)
                                             << QDate(2024, 1, 3) << week << 0 << QStringList{"1 2024-01-03 9"};
            row("a missing date") << QStringList{"(1, '2024-01-03', 9)"} << QDate() << QDate(2024, 1, 3) << week << 0
                                  << QStringList{"1 2024-01-03 9"};
            row("an overlapping range replaces only its own dates, of its own group")
                << (QStringList{"(1, '2024-01-01', 8)", "(1, '2024-01-02', 8)", "(1, '2024-01-03', 8)"} << other)
                << QDate(2024, 1, 2) << QDate(2024, 1, 4) << week << 3
                << QStringList{"1 2023-12-31 9", "1 2024-01-01 8", "1 2024-01-02 2",
                               "1 2024-01-03 3", "1 2024-01-04 4", "2 2024-01-02 9"};
            // Two rows of 2024-01-02 collapse into one carrying the generated day type.
            row("a date left with two rows keeps one")
                << QStringList{"(1, '2024-01-02', 8)", "(1, '2024-01-02', 9)"} << QDate(2024, 1, 1) << QDate(2024, 1, 3)
                << week << 3 << QStringList{"1 2024-01-01 1", "1 2024-01-02 2", "1 2024-01-03 3"};
            row("weekdays without a day type")
                << QStringList() << QDate(2024, 1, 5) << QDate(2024, 1, 8) << QList<int>{1, 0, 0, 0, 5, 0, 7} << 4
                << QStringList{"1 2024-01-05 5", "1 2024-01-06 -", "1 2024-01-07 7", "1 2024-01-08 1"};
        }
    }

    void ranges()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, before);
        QFETCH(QDate, ilk);
        QFETCH(QDate, son);
        QFETCH(QList<int>, hafta);
        QFETCH(int, written);
        QFETCH(QStringList, after);
        useEngine(engine);
        if (!before.isEmpty())
            s().exec(QStringLiteral("insert into plan (grup_id, tarih, gun_id) values ") + before.join(u','));
        HaftaDuzeni h;
        // Only non-zero slots are assigned; zeros leave the slot empty, meaning no day type.
        for (int i = 0; i < 7; ++i) {
            if (hafta.at(i))
                h[i] = hafta.at(i);
        }
        QCOMPARE(PlanOlustur(s(), 1, ilk, son, h), written);
        QCOMPARE(plan(), after);
    }

    // A year is replaced as a whole: 366 rows, the old ones of the range gone.
    void aYear()
    {
        s().exec(QStringLiteral("insert into plan (grup_id, tarih, gun_id) values (1, '2024-03-01', 9)"));
        // 2024 is a leap year of 366 days that starts and ends in 52 weeks plus Monday and
        // Tuesday. Weekdays come to 5·52+2 = 262, Saturdays to 52 and null Sundays to 52.
        QCOMPARE(PlanOlustur(s(), 1, QDate(2024, 1, 1), QDate(2024, 12, 31), {1, 1, 1, 1, 1, 2, {}}), 366);
        QCOMPARE(s().select(QStringLiteral("select count(*), sum(gun_id=1), sum(gun_id=2), sum(gun_id is null) "
                                           "from plan"))
                     .rows()
                     .first(),
                 (QVariantList{366, 262, 52, 52}));
    }

    // The server refuses a statement half-way: a changed row, or a new one. On InnoDB the
    // plan stays as it was; on MyISAM, where nothing rolls back, no date has two rows (the
    // door would read the old one) and none that had a row lost it; run again, the
    // generation completes the plan.
    void failureHalfWay_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("trigger");
        // Signals an error when the update reaches 2024-01-02, an existing row.
        const QString degisen = QStringLiteral("create trigger plan_bozuk_degisiklik before update on plan for each "
                                               "row if new.tarih = '2024-01-02' then signal sqlstate '45000' set "
                                               "message_text = 'bozuk'; end if");
        // Signals an error when the insert reaches 2024-01-05, a date with no row yet.
        const QString yeni = QStringLiteral("create trigger plan_bozuk before insert on plan for each row if new.tarih "
                                            "= '2024-01-05' then signal sqlstate '45000' set message_text = 'bozuk'; "
                                            "end if");
        for (const char *engine : {"InnoDB", "MyISAM"}) {
            QTest::addRow("%s, a changed row", engine) << QString::fromLatin1(engine) << degisen;
            QTest::addRow("%s, a new row", engine) << QString::fromLatin1(engine) << yeni;
        }
    }

    void failureHalfWay()
    {
        QFETCH(QString, engine);
        QFETCH(QString, trigger);
        useEngine(engine);
        // Rows for the first three dates, so generation must both update rows and add new ones.
        s().exec(QStringLiteral("insert into plan (grup_id, tarih, gun_id) values (1, '2024-01-01', 9), "
                                "(1, '2024-01-02', 9), (1, '2024-01-03', 9)"));
        const QStringList before = plan();
        // One statement with ";" inside: past the runner's splitting of scripts.
        QSqlQuery q(m_db.db());
        QVERIFY(q.exec(trigger));
        const HaftaDuzeni hafta{1, 2, 3, 4, 5, 6, 7};
        QVERIFY_THROWS_EXCEPTION(DbError, PlanOlustur(s(), 1, QDate(2024, 1, 1), QDate(2024, 1, 5), hafta));
        const QStringList after = plan();
        if (engine == QLatin1String("InnoDB")) {
            QCOMPARE(after, before);
        } else {
            QCOMPARE(s().select(QStringLiteral("select count(*) from (select tarih from plan group by grup_id, tarih "
                                               "having count(*) > 1) d"))
                         .value(0, 0)
                         .toInt(),
                     0);
            // The first 12 characters are group and date, as in "1 2024-01-01". Each such date
            // must still appear exactly once.
            for (const QString &row : before)
                QVERIFY2(after.filter(row.left(12)).size() == 1, qPrintable(after.join(u',')));
        }
        s().exec(QStringLiteral("drop trigger if exists plan_bozuk"));
        s().exec(QStringLiteral("drop trigger if exists plan_bozuk_degisiklik"));
        // With the triggers gone, the same call completes all five dates whatever the failed run
        // left.
        QCOMPARE(PlanOlustur(s(), 1, QDate(2024, 1, 1), QDate(2024, 1, 5), hafta), 5);
        QCOMPARE(plan(), (QStringList{"1 2024-01-01 1", "1 2024-01-02 2", "1 2024-01-03 3", "1 2024-01-04 4",
                                      "1 2024-01-05 5"}));
    }

    // A week that would let the group in freely is refused, the plan unchanged: one of no
    // day type, or one naming day types that do not exist.
    void refusedWeeks_data()
    {
        QTest::addColumn<QList<int>>("hafta"); // 0: no day type
        QTest::addColumn<QString>("message");
        QTest::newRow("no day type") << QList<int>{0, 0, 0, 0, 0, 0, 0}
                                     << QStringLiteral("Hiçbir güne gün tipi seçilmedi");
        QTest::newRow("day types that do not exist")
            << QList<int>{99, -3, 1, 1, 1, 0, 99} << QStringLiteral("Tanımlı olmayan gün tipi: 99, -3.");
    }

    void refusedWeeks()
    {
        QFETCH(QList<int>, hafta);
        QFETCH(QString, message);
        // An existing row whose survival shows the refusal changed nothing.
        s().exec(QStringLiteral("insert into plan (grup_id, tarih, gun_id) values (1, '2024-01-02', 9)"));
        HaftaDuzeni h;
        for (int i = 0; i < 7; ++i) {
            if (hafta.at(i))
                h[i] = hafta.at(i);
        }
        try {
            PlanOlustur(s(), 1, QDate(2024, 1, 1), QDate(2024, 1, 7), h);
            QFAIL("generated");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(message) && e.text().endsWith(QStringLiteral("Plan oluşturulmadı.")),
                     qPrintable(e.text()));
        }
        QCOMPARE(plan(), QStringList{"1 2024-01-02 9"});
    }
};

QTEST_GUILESS_MAIN(TestPlanOlustur)
#include "tst_planolustur.moc"
