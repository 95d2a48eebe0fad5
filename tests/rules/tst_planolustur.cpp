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
    void init() { m_db.clear(); }
    void cleanup()
    {
        s().exec(QStringLiteral("drop trigger if exists plan_bozuk"));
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

        const QList<int> week{1, 2, 3, 4, 5, 6, 7};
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
        QCOMPARE(PlanOlustur(s(), 1, QDate(2024, 1, 1), QDate(2024, 12, 31), {1, 1, 1, 1, 1, 2, {}}), 366);
        QCOMPARE(s().select(QStringLiteral("select count(*), sum(gun_id=1), sum(gun_id=2), sum(gun_id is null) "
                                           "from plan"))
                     .rows()
                     .first(),
                 (QVariantList{366, 262, 52, 52}));
    }

    // The server refuses one of the new rows half-way: on InnoDB the plan stays as it
    // was; on MyISAM, where nothing rolls back, every date keeps at least its old row.
    void failureHalfWay_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("InnoDB") << "InnoDB";
        QTest::newRow("MyISAM") << "MyISAM";
    }

    void failureHalfWay()
    {
        QFETCH(QString, engine);
        useEngine(engine);
        s().exec(QStringLiteral("insert into plan (grup_id, tarih, gun_id) values (1, '2024-01-01', 9), "
                                "(1, '2024-01-02', 9), (1, '2024-01-03', 9)"));
        const QStringList before = plan();
        // One statement with ";" inside: past the runner's splitting of scripts.
        QSqlQuery q(m_db.db());
        QVERIFY(q.exec(QStringLiteral("create trigger plan_bozuk before insert on plan for each row if new.tarih = "
                                      "'2024-01-03' then signal sqlstate '45000' set message_text = 'bozuk'; end if")));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 PlanOlustur(s(), 1, QDate(2024, 1, 1), QDate(2024, 1, 3), {1, 1, 1, 1, 1, 1, 1}));
        const QStringList after = plan();
        if (engine == QLatin1String("InnoDB")) {
            QCOMPARE(after, before);
        } else {
            for (const QString &row : before)
                QVERIFY2(after.contains(row), qPrintable(row));
        }
    }
};

QTEST_GUILESS_MAIN(TestPlanOlustur)
#include "tst_planolustur.moc"
