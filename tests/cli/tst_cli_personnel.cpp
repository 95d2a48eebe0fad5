/*
 * Drives sorvani personnel in process through run(), which puts the word personnel before the
 * arguments. steps() runs a table of commands in order on the same database, each after optional
 * SQL. It checks the status, the exact standard output and that the error output contains the
 * expected text. group() rebuilds the cards and groups for each row and checks the output, the
 * history rows written and the card's hesap_kod.
 */
#include "komutsatiri.h"
#include "sqlsession.h"
#include "testdatabase.h"

#include <QtTest>

// `sorvani personnel archive|restore|purge ID` and `sorvani personnel group ID GROUP` as a user runs them.
class TestCliPersonnel : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;

    static KomutSonucu run(const QStringList &args) { return sorvani(QStringList{QStringLiteral("personnel")} + args); }

private Q_SLOTS:
    void initTestCase() { m_db.writeSettings(); }

    // One card through archive, refusal, restore and purge; each step runs on what the
    // one before left.
    void steps()
    {
        SqlSession &s = m_db.session();
        // Card 7 gets two entry/exit rows and one ozel_plan row, the counts the moved text states.
        // Card 8's one row is never moved.
        s.exec(QStringLiteral("insert into personel_kartlari (id, kartno) values (7, '0007'), (8, '0008')"));
        s.exec(QStringLiteral("insert into personel_giriscikis (id, personel_id) values (1, 7), (2, 7), (3, 8)"));
        s.exec(QStringLiteral("insert into ozel_plan (id, personel_id) values (1, 7)"));
        const QString moved
            = QStringLiteral("with 2 entry/exit records, 1 personal permissions, 0 deduction results\n");
        const struct
        {
            QString sql; // run before the command
            QStringList args;
            int status;
            QString out;
            QString err;
        } steps[] = {
            {{}, {"archive", "7"}, 0, "card 0007 (id 7) moved to the archive " + moved, {}},
            {"update personel_kartlari set kartno='0007' where id=8",
             {"archive", "8"},
             1,
             {},
             "sorvani: archive of card id 8 failed: Duplicate entry '0007' for key 'kartno'"},
            {{}, {"restore", "7"}, 1, {}, "; nothing was changed\n"},
            {"update personel_kartlari set kartno='0008' where id=8",
             {"restore", "7"},
             0,
             "card 0007 (id 7) restored from the archive " + moved,
             {}},
            {{},
             {"purge", "7"},
             1,
             {},
             "sorvani: purge of card id 7 failed: silinen_personel_kartlari holds no card with id 7; nothing was "
             "changed\n"},
            {{}, {"archive", "7"}, 0, "card 0007 (id 7) moved to the archive " + moved, {}},
            {{}, {"purge", "7"}, 0, "card 0007 (id 7) deleted for good " + moved, {}},
            {{}, {"archive"}, 1, {}, "sorvani: usage: sorvani personnel archive|restore|purge ID | group ID GROUP\n"},
            {{}, {"drop", "8"}, 1, {}, "sorvani: usage: sorvani personnel archive|restore|purge ID | group ID GROUP\n"},
        };
        // Each step sees the state the earlier ones left, so the order of the table cannot change.
        for (const auto &step : steps) {
            if (!step.sql.isEmpty())
                s.exec(step.sql);
            const KomutSonucu r = run(step.args);
            const QByteArray where = step.args.join(QLatin1Char(' ')).toUtf8();
            QVERIFY2(r.status == step.status, where.constData());
            QVERIFY2(r.out == step.out, qPrintable(where + ": " + r.out));
            // Error output is matched by containment, so only the given part must appear. An empty
            // expectation demands no error output at all.
            QVERIFY2(step.err.isEmpty() ? r.err.isEmpty() : r.err.contains(step.err), qPrintable(where + ": " + r.err));
        }
        // After the purge, no entry/exit row of card 7 is left in either the archive table or the
        // live one, and card 8 never reached the archive.
        const SqlRows left = s.select(QStringLiteral("select (select count(*) from silinen_personel_giriscikis) + "
                                                     "(select count(*) from personel_giriscikis where personel_id=7)"));
        QCOMPARE(left.value(0, 0).toInt(), 0);
    }

    // A card put in another group keeps the group it leaves for the days before today.
    void group_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QStringList>("history");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // A move writes two history rows: the old group 1 dated 1000-01-01, and the new group 2
        // dated today.
        const QStringList moved{"9|1000-01-01|1", "9|" + today + "|2"};
        QTest::newRow("moved") << QStringList{"group", "9", "2"} << 0
                               << "card id 9 moved from group 1 to group 2 from " + today + "\n"
                               << QString() << moved;
        QTest::newRow("already there") << QStringList{"group", "9", "1"} << 0 << "card id 9 is already in group 1\n"
                                       << QString() << QStringList{};
        QTest::newRow("no such group") << QStringList{"group", "9", "5"} << 1 << QString()
                                       << "sorvani: no group has id 5\n"
                                       << QStringList{};
        QTest::newRow("no such card") << QStringList{"group", "90", "2"} << 1 << QString()
                                      << "sorvani: no card has id 90\n"
                                      << QStringList{};
        QTest::newRow("no group given") << QStringList{"group", "9"} << 1 << QString()
                                        << "sorvani: usage: sorvani personnel archive|restore|purge ID | group ID "
                                           "GROUP\n"
                                        << QStringList{};
    }

    void group()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QStringList, history);
        SqlSession &s = m_db.session();
        // Every row starts from the same state, card 9 in group 1 with no history, whatever the
        // row before did.
        s.exec(QStringLiteral("delete from personel_kartlari; delete from grup; delete from personel_grup_gecmisi"));
        s.exec(QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim'), (2, 'Depo')"));
        s.exec(QStringLiteral("insert into personel_kartlari (id, kartno, hesap_kod) values (9, '0009', 1)"));
        const KomutSonucu r = run(args);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, out);
        // Unlike steps(), the error output is compared exactly here.
        QCOMPARE(r.err, err);
        const SqlRows h = s.select(QStringLiteral("select concat_ws('|', personel_id, tarih, hesap_kod) from "
                                                  "personel_grup_gecmisi order by tarih"));
        QStringList got;
        for (int i = 0; i < h.size(); ++i)
            got << h.value(i, 0).toString();
        QCOMPARE(got, history);
        // The card's hesap_kod changes to 2 only in the row that writes history; every other row
        // leaves it at 1.
        QCOMPARE(s.select(QStringLiteral("select hesap_kod from personel_kartlari")).value(0, 0).toInt(),
                 history.isEmpty() ? 1 : 2);
    }
};

QTEST_GUILESS_MAIN(TestCliPersonnel)
#include "tst_cli_personnel.moc"
