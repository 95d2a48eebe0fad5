/*
 * Runs sorvani explain and then judge in process through sorvani() on the same pass arguments.
 * explain must leave the total row count of personel_giriscikis and hareketler unchanged and print
 * more than three lines. judge must raise that count. Both must print the same expected first
 * line.
 */
#include "komutsatiri.h"
#include "testdatabase.h"

#include <QtTest>

// `sorvani explain` beside `sorvani judge`: the same first line, and nothing written.
class TestCliExplain : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;

    // Returns the command's output lines and, when asked, its exit status.
    QStringList run(const QStringList &args, int *status = nullptr)
    {
        const KomutSonucu r = sorvani(args);
        if (status)
            *status = r.status;
        return r.lines();
    }
    // The total of the two tables written to, the measure of "nothing written".
    int written()
    {
        return m_db.session()
            .select(QStringLiteral("select (select count(*) from personel_giriscikis) + (select count(*) from "
                                   "hareketler)"))
            .value(0, 0)
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db.writeSettings();
        // Group 1 is planned on 2009-06-05 with day 1, whose one detail row runs 10:00 to 12:00
        // with giris_sayisi 1. Door 1 has device 1 as entry and device 2 as exit, matching the
        // terminals used below.
        m_db.session().exec(QStringLiteral(
            "insert into grup (id, aciklama) values (1, 'Üretim');"
            "insert into gun (id, aciklama) values (1, 'Hafta İçi');"
            "insert into plan (grup_id, tarih, gun_id) values (1, '2009-06-05', 1);"
            "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values (1, '00001', 'Ali', 'Kaya', 1);"
            "insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values (1, 'WC 1', 1, 2);"
            "insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) values "
            "(1, 1, '10:00', '12:00', '00:00', 1)"));
    }

    // An entry allowed, the next refused, an exit, an unknown card: explained before
    // each is judged.
    void sameFirstLineAsJudge_data()
    {
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("allowed") << QStringList{"00001", "1", "--at", "2009-06-05 10:30:00"}
                                 << "gecisdurum=1 durummesaj=7";
        QTest::newRow("exit") << QStringList{"00001", "2", "--at", "2009-06-05 10:35:00"}
                              << "gecisdurum=3 durummesaj=7";
        // Rows run in order on the same database, so the entry judged in the first row is already
        // stored when this one is explained.
        QTest::newRow("refused, as the panel")
            << QStringList{"00001", "1", "--at", "2009-06-05 10:40:00", "--panel"} << "gecisdurum=2 durummesaj=1";
        QTest::newRow("unknown card") << QStringList{"99999", "1", "--at", "2009-06-05 10:45:00"}
                                      << "gecisdurum=2 durummesaj=6";
    }

    void sameFirstLineAsJudge()
    {
        QFETCH(QStringList, pass);
        QFETCH(QString, firstLine);
        const int before = written();
        int status = -1;
        const QStringList explained = run(QStringList{QStringLiteral("explain")} + pass, &status);
        QCOMPARE(status, 0);
        // Checked right after explain and before judge, so any row written by explain would show
        // here.
        QCOMPARE(written(), before);
        QVERIFY(explained.size() > 3);
        const QStringList judged = run(QStringList{QStringLiteral("judge")} + pass, &status);
        QCOMPARE(status, 0);
        // The judge of an unknown card must write too, since every row demands a rise.
        QVERIFY(written() > before);
        QCOMPARE(explained.first(), firstLine);
        QCOMPARE(judged.first(), firstLine);
    }
};

QTEST_GUILESS_MAIN(TestCliExplain)
#include "tst_cli_explain.moc"
