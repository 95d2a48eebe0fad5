/*
 * Runs the `pdks` subcommand as a program against a system database and a payroll database that
 * share one test server, and checks its printed output, error text and exit status. Both databases
 * open once per program; before each test, `init` resets both to one known state. `transfer` is
 * data-driven over settings lines and arguments, while the MyISAM test and `sync` set up their own
 * payroll state before running. Each run's settings come from the payroll fixture, so a row's
 * extra lines override the defaults.
 */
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
    // Every run goes through the same `sorvani` entry with `pdks` put in front, so the arguments
    // given here start at the subcommand.
    static KomutSonucu run(const QStringList &args) { return sorvani(QStringList{QStringLiteral("pdks")} + args); }

private Q_SLOTS:
    void initTestCase() { veritabanlariniAc(); }
    void cleanupTestCase() { veritabanlariniKapat(); }
    // The state every test starts from: wage 60 (1 a minute) and five free minutes. Person 1 stays
    // 15 minutes and owes 10,00. Person 2 stays 9 minutes and owes 4,00. Payroll knows card 00101
    // but not 00102, and already holds a 1.50 advance for 501 under field 199.
    void init()
    {
        m_db->clear();
        // Recreating the tables puts payroll back to InnoDB after the MyISAM test.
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
        // The run writes on 28.02.2010, the posting date for a period starting 15 Feb.
        const QStringList period{"transfer", "--from", "2010-02-15", "--to", "2010-02-16"};
        // What will be posted, then what was: the window's two accounts, without a question.
        QTest::newRow("all cards") << "" << period << 0
                                   << "Aktarım tarihi: 28.02.2010\n"
                                      "Bordro alanı: 199 Kesinti\n"
                                      "Yazılacak: 1 kişi, toplam 10,00 TL\n"
                                      "    00101 Ad Soyad: 10,00\n"
                                      "Yazılmayacak: 1 kişi\n"
                                      "    00102 Ad Soyad: 4,00 (PDKS'de bu kart numarası yok)\n"
                                      "\n"
                                      "Kesintiler PDKS programına aktarılmıştır.\n"
                                      "Aktarım tarihi: 28.02.2010\n"
                                      "Bordro alanı: 199 Kesinti\n"
                                      "Yazılan: 1 kişi, toplam 10,00 TL\n"
                                      "    00101 Ad Soyad: 10,00\n"
                                      "Yazılmayan: 1 kişi\n"
                                      "    00102 Ad Soyad: 4,00 (PDKS'de bu kart numarası yok)\n"
                                      "Yerine yenisi yazılan ya da silinen eski avans: 1\n"
                                   << "";
        // Nothing to write: payroll lacks the one card.
        QTest::newRow("listed cards") << "" << period + QStringList{"--ids", "2"} << 0
                                      << "Aktarım tarihi: 28.02.2010\n"
                                         "Bordro alanı: 199 Kesinti\n"
                                         "Yazılacak: 0 kişi, toplam 0,00 TL\n"
                                         "Yazılmayacak: 1 kişi\n"
                                         "    00102 Ad Soyad: 4,00 (PDKS'de bu kart numarası yok)\n"
                                         "\n"
                                         "Kesintiler PDKS programına aktarılmıştır.\n"
                                         "Aktarım tarihi: 28.02.2010\n"
                                         "Bordro alanı: 199 Kesinti\n"
                                         "Yazılan: 0 kişi, toplam 0,00 TL\n"
                                         "Yazılmayan: 1 kişi\n"
                                         "    00102 Ad Soyad: 4,00 (PDKS'de bu kart numarası yok)\n"
                                      << "";
        // The added line comes before the fixture's own lines, and the first value of a key is the
        // one read, so 198 wins over the default field.
        QTest::newRow("field payroll lacks")
            << "bordroalani=198\n"
            << period << 1 << "" << QStringLiteral("sorvani: %1\n").arg(kesintiaktarimi::kBordroYok);
        // The override names a database the server lacks; the driver's text follows this message,
        // so the row carries no newline.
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
        // A non-empty expected error only has to be a prefix of the actual one, so driver detail
        // after it does not matter.
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.startsWith(err), qPrintable(r.err));
        QCOMPARE(r.status, status);
        // A failing run must not touch payroll, so the 1.50 advance from `init` is still the only
        // one.
        if (status != 0)
            QCOMPARE(m_pdks->avanslar(), QStringList{"501|2010-02-28|1.50|199"});
    }

    // Payroll without transactions refuses the second person: the account so far is
    // printed, and the error names the person already posted.
    void transferFailsMidwayWithoutTransactions()
    {
        // Tables without transactions cannot roll back what was already written, and so the
        // partial account has something to report.
        m_pdks->tablolar(QStringLiteral("MyISAM"));
        m_pdks->bordro(199, "Kesinti");
        m_pdks->kart(501, "00101");
        m_pdks->kart(502, "00102");
        // The trigger refuses person 502's insert. Person 501 comes first and is already written.
        m_pdks->s().execAffected(
            QStringLiteral("create trigger reddet before insert on personel_avans for each row "
                           "if new.personel_id = 502 then signal sqlstate '45000' set message_text = "
                           "'bordro kapalı'; end if"));
        m_db->writeSettings(m_pdks->ayarlar());
        const KomutSonucu r = run({"transfer", "--from", "2010-02-15", "--to", "2010-02-16"});
        QCOMPARE(r.status, 1);
        // The plan is printed before posting starts, so stdout holds it even though the run fails.
        QVERIFY2(r.out.startsWith(QStringLiteral("Aktarım tarihi: 28.02.2010\n")), qPrintable(r.out));
        QCOMPARE(r.err, QStringLiteral("sorvani: PDKS aktarımı yarıda kaldı: bordro kapalı\n"
                                       "Aktarım tarihi: 28.02.2010\n"
                                       "Bordro alanı: 199 Kesinti\n"
                                       "PDKS'ye yazılmış olanlar: 1 kişi. Bunları elle girmeyin; aktarımı yeniden "
                                       "başlatmak onları ikinci kez yazmaz.\n"
                                       "    00101 Ad Soyad: 10,00\n"
                                       "Yazılamayanlar: 1 kişi\n"
                                       "    00102 Ad Soyad: 4,00\n"));
        // 501's old 1.50 advance is replaced by 10.00 before the failure, and nothing is written
        // for 502.
        QCOMPARE(m_pdks->avanslar(), QStringList{"501|2010-02-28|10.00|199"});
    }

    // The account of a run: the cards added, those refused and why, and every card
    // still without group or wage.
    void sync()
    {
        // Group 1 has to exist for cards to be judged by group, but the synced card still has none
        // assigned.
        m_db->session().exec(QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim')"));
        m_db->writeSettings(m_pdks->ayarlar());
        const QString eksik = QStringLiteral("Grubu ya da saatlik ücreti girilmemiş kart: 1. Grubu olmayan kapıdan "
                                             "geçemez, ücreti olmayanın kesintisi 0 çıkar.\n"
                                             "    00109 Yusuf Korkmaz (grubu yok, saatlik ücreti yok)\n");
        KomutSonucu r = run({QStringLiteral("sync")});
        QCOMPARE(r.status, 0);
        // Of payroll's two cards, 00101 is already in the system from `init`, so only 00109 is
        // added.
        QCOMPARE(r.out, "PDKS'deki 2 karttan 1 kart eklendi.\n    00109 Yusuf Korkmaz\n" + eksik);
        // A second run adds nothing, but still lists the card that lacks group and wage.
        r = run({QStringLiteral("sync")});
        QCOMPARE(r.out, "PDKS'deki 2 karttan 0 kart eklendi.\n" + eksik);

        // The column is widened so that payroll can hold a number longer than the 16 characters
        // the system takes.
        m_pdks->s().exec(QStringLiteral("alter table personel_kartlari modify kartno varchar(30)"));
        m_pdks->kart(511, "12345678901234567", "Uzun", "Numara");
        r = run({QStringLiteral("sync")});
        // A card that is skipped still leaves the run successful; it is only listed under the ones
        // not taken.
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, "PDKS'deki 3 karttan 0 kart eklendi.\nAlınmayan: 1 kart (kart numarası 16 karakterden "
                        "uzun)\n    12345678901234567 Uzun Numara\n"
                            + eksik);

        // An empty card number makes the whole run fail with status 1, not just skip that card.
        m_pdks->kart(510, "", "Boş", "Kart");
        r = run({QStringLiteral("sync")});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("sorvani: Field 'kartno' must have a value\n"));
    }
};

// Builds `main` with a non-GUI application, since no window is shown.
QTEST_GUILESS_MAIN(TestCmdPdks)
#include "tst_cmd_pdks.moc"
