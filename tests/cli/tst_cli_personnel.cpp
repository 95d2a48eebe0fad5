#include "komutsatiri.h"
#include "sqlsession.h"
#include "testdatabase.h"

#include <QtTest>

// `sorvani personnel archive|restore|purge ID` as a user runs it.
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
            {{}, {"archive"}, 1, {}, "sorvani: usage: sorvani personnel archive|restore|purge ID\n"},
            {{}, {"drop", "8"}, 1, {}, "sorvani: usage: sorvani personnel archive|restore|purge ID\n"},
        };
        for (const auto &step : steps) {
            if (!step.sql.isEmpty())
                s.exec(step.sql);
            const KomutSonucu r = run(step.args);
            const QByteArray where = step.args.join(QLatin1Char(' ')).toUtf8();
            QVERIFY2(r.status == step.status, where.constData());
            QVERIFY2(r.out == step.out, qPrintable(where + ": " + r.out));
            QVERIFY2(step.err.isEmpty() ? r.err.isEmpty() : r.err.contains(step.err), qPrintable(where + ": " + r.err));
        }
        const SqlRows left = s.select(QStringLiteral("select (select count(*) from silinen_personel_giriscikis) + "
                                                     "(select count(*) from personel_giriscikis where personel_id=7)"));
        QCOMPARE(left.value(0, 0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliPersonnel)
#include "tst_cli_personnel.moc"
