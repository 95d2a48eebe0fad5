#include "deductionfixture.h"
#include "kesintiaktarimi.h"
#include "komutsatiri.h"
#include "pdksfixture.h"

#include <QtTest>

// `sorvani pdks`, run as a program against the two test databases.
class TestCmdPdks : public QObject, public IkiVeritabani
{
    Q_OBJECT
private:
    static KomutSonucu run(const QStringList &args) { return sorvani(QStringList{QStringLiteral("pdks")} + args); }

private Q_SLOTS:
    void initTestCase() { veritabanlariniAc(); }
    void cleanupTestCase() { veritabanlariniKapat(); }
    void init()
    {
        m_db->clear();
        m_pdks->tablolar(QStringLiteral("InnoDB"));
        DeductionFixture d(m_db->session());
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        d.plan(1, "2010-02-15", 1);
        d.person(1, "00101", "1", "60");
        d.person(2, "00102", "1", "60");
        d.visit(1, "2010-02-15", "10:00", "10:15");
        d.visit(2, "2010-02-15", "10:00", "10:09");
        m_pdks->bordro(199, "Kesinti");
        m_pdks->kart(501, "00101", "Ahmet", "Yılmaz");
        m_pdks->kart(509, "00109", "Yusuf", "Korkmaz");
        m_pdks->avans(501, "2010-02-28", "1.50", 199);
    }

    void transfer_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QStringList period{"transfer", "--from", "2010-02-15", "--to", "2010-02-16"};
        QTest::newRow("all cards") << "" << period << 0
                                   << "posting date 2010-02-28, payroll field 199, in one transaction\n"
                                      "persons computed: 2\n"
                                      "deleted\t00101\t1.50\n"
                                      "written\t00101\t10.00\n"
                                      "no PDKS card\t00102\n"
                                   << "";
        // Nothing to write: payroll lacks the one card.
        QTest::newRow("listed cards") << "" << period + QStringList{"--ids", "2"} << 0
                                      << "posting date 2010-02-28, payroll field 199\n"
                                         "persons computed: 1\n"
                                         "no PDKS card\t00102\n"
                                      << "";
        QTest::newRow("field payroll lacks")
            << "bordroalani=198\n"
            << period << 1 << "" << QStringLiteral("sorvani: %1\n").arg(kesintiaktarimi::kBordroYok);
        QTest::newRow("payroll unreachable") << "database=no_such_payroll\n"
                                             << period << 1 << ""
                                             << "sorvani: PDKS veritabanıyla bağlantı kurulamadı.";
        QTest::newRow("no period") << "" << QStringList{"transfer"} << 1 << ""
                                   << "sorvani: --from yyyy-mm-dd is required\n";
    }
    void transfer()
    {
        QFETCH(QString, settings);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        m_db->writeSettings(m_pdks->ayarlar(settings));
        const KomutSonucu r = run(args);
        QCOMPARE(r.out, out);
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
        QCOMPARE(r.status, status);
        if (status != 0)
            QCOMPARE(m_pdks->avanslar(), QStringList{"501|2010-02-28|1.50|199"});
    }

    void sync()
    {
        m_db->writeSettings(m_pdks->ayarlar());
        KomutSonucu r = run({QStringLiteral("sync")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("added\t00109\tYusuf\tKorkmaz\ncards added: 1 of 2 PDKS cards\n"));
        r = run({QStringLiteral("sync")});
        QCOMPARE(r.out, QStringLiteral("cards added: 0 of 2 PDKS cards\n"));

        m_pdks->kart(510, "", "Boş", "Kart");
        r = run({QStringLiteral("sync")});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("sorvani: Field 'kartno' must have a value\n"));
    }
};

QTEST_GUILESS_MAIN(TestCmdPdks)
#include "tst_cmd_pdks.moc"
