#include "database.h"
#include "dberror.h"
#include "deductionfixture.h"
#include "kesintiaktarimi.h"
#include "ozelsunucu.h"
#include "pdksbaglantisi.h"
#include "pdksfixture.h"

#include <QElapsedTimer>

#include <signal.h>

#include <QtTest>

// The deduction transfer against two databases on the test server: the system's and a
// payroll one.
class TestKesintiAktarimi : public QObject, public IkiVeritabani
{
    Q_OBJECT
private:
    // The advances before a run (sorted as texts): the chosen persons' of 28 Feb 2010
    // under field 199, and some the run must leave alone.
    static QStringList sirali(QStringList l)
    {
        l.sort();
        return l;
    }
    const QStringList kOnce = sirali({"501|2010-02-28|3.00|200", "501|2010-02-28|7.77|199", "501|2010-03-30|1.00|199",
                                      "502|2010-02-28|5.00|199", "504|2010-02-28|6.00|199", "599|2010-02-28|9.99|199"});
    const QStringList kSonra = sirali({"501|2010-02-28|3.00|200", "501|2010-02-28|10.00|199", "501|2010-03-30|1.00|199",
                                       "504|2010-02-28|6.00|199", "599|2010-02-28|9.99|199"});

    void hazirla(const QString &engine)
    {
        m_db->clear();
        m_pdks->tablolar(engine);
        // Window by total time, five minutes a day; a wage of 1 a minute (2 for card 00104).
        DeductionFixture d(m_db->session());
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        d.plan(1, "2010-02-15", 1);
        d.person(1, "00101", "1", "60");
        d.person(2, "00102", "1", "60");
        d.person(3, "00103", "1", "60");
        d.person(4, "00104", "1", "120");
        d.visit(1, "2010-02-15", "10:00", "10:15"); // 10 over: 10.00
        d.visit(2, "2010-02-15", "10:00", "10:03"); // within: 0
        d.visit(3, "2010-02-15", "10:00", "10:20"); // 15 over, but payroll lacks the card
        d.visit(4, "2010-02-15", "10:00", "10:08"); // 3 over: 6.00, as already there
        m_pdks->kart(501, "00101");
        m_pdks->kart(502, "00102");
        m_pdks->kart(504, "104"); // written as printed: the same card as 00104
        m_pdks->kart(599, "00999");
        m_pdks->bordro(199, "Tuvalet Süre Aşımı Kesintisi");
        m_pdks->bordro(200, "Avans");
        m_pdks->avans(501, "2010-02-28", "7.77", 199);
        m_pdks->avans(501, "2010-02-28", "3.00", 200);
        m_pdks->avans(501, "2010-03-30", "1.00", 199);
        m_pdks->avans(502, "2010-02-28", "5.00", 199);
        m_pdks->avans(504, "2010-02-28", "6.00", 199);
        m_pdks->avans(599, "2010-02-28", "9.99", 199);
        QCOMPARE(m_pdks->avanslar(), kOnce);
    }

    static AktarimIstegi istek()
    {
        AktarimIstegi i;
        i.idlistesi = sql::valueList({"1", "2", "3", "4"});
        i.tarihinden = QDate(2010, 2, 15);
        i.tarihine = QDate(2010, 2, 16);
        return i;
    }

    AktarimSonucu aktar(const AktarimIstegi &i = istek()) { return kesintileriAktar(m_db->session(), m_pdks->s(), i); }

    // What the system database holds of a run: result rows and the cards' totals.
    QStringList sistem()
    {
        DeductionFixture d(m_db->session());
        QStringList out = d.rows(true);
        for (int id = 1; id <= 4; ++id)
            out << d.card(id);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { veritabanlariniAc(); }
    void cleanupTestCase() { veritabanlariniKapat(); }

    void postingDate_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QDate>("posting");
        QTest::newRow("15 Feb, day 30: clipped to February") << QDate(2010, 2, 15) << "30" << QDate(2010, 2, 28);
        QTest::newRow("31 Jan, day 30: next month, clipped") << QDate(2010, 1, 31) << "30" << QDate(2010, 2, 28);
        QTest::newRow("10 Mar, day 30") << QDate(2010, 3, 10) << "30" << QDate(2010, 3, 30);
        QTest::newRow("start on the day itself") << QDate(2010, 3, 30) << "30" << QDate(2010, 3, 30);
        QTest::newRow("day 45 is day 30") << QDate(2010, 3, 10) << "45" << QDate(2010, 3, 30);
        QTest::newRow("day 31 in a 30-day month") << QDate(2010, 4, 5) << "31" << QDate(2010, 4, 30);
        QTest::newRow("past the day in December: January") << QDate(2010, 12, 31) << "30" << QDate(2011, 1, 30);
        QTest::newRow("no number: day 30") << QDate(2010, 3, 10) << "otuz" << QDate(2010, 3, 30);
        QTest::newRow("day 0 names no day: day 30") << QDate(2010, 3, 10) << "0" << QDate(2010, 3, 30);
    }
    void postingDate()
    {
        QFETCH(QDate, start);
        QFETCH(QString, day);
        QFETCH(QDate, posting);
        QCOMPARE(kesintiaktarimi::aktarimTarihi(start, kesintiaktarimi::aktarilacakGun(day)), posting);
    }

    void payrollFieldSetting()
    {
        QCOMPARE(kesintiaktarimi::bordroAlani(QStringLiteral("205")), 205);
        QCOMPARE(kesintiaktarimi::bordroAlani(QString()), 199);
        QCOMPARE(kesintiaktarimi::bordroAlani(QStringLiteral("1a")), 199);
    }

    void replacesAdvances_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("transactions") << "InnoDB";
        QTest::newRow("no transactions") << "MyISAM";
    }
    // A changed total replaces the advance, a zero total removes it, a card payroll
    // lacks is computed without one; other dates, fields and persons stay; a second run
    // gives the same rows.
    void replacesAdvances()
    {
        QFETCH(QString, engine);
        hazirla(engine);
        const AktarimSonucu sonuc = aktar();
        QVERIFY(sonuc.yapildi);
        QCOMPARE(sonuc.tekIslem, engine == QLatin1String("InnoDB"));
        QCOMPARE(sonuc.tarih, QDate(2010, 2, 28));
        QCOMPARE(sonuc.hesaplanan, 4);
        QCOMPARE(m_pdks->avanslar(), kSonra);
        QCOMPARE(sonuc.pdksteOlmayanlar, QStringList{"00103"});
        QStringList yazilan;
        for (const Avans &a : sonuc.yazilan)
            yazilan << a.kartno + QLatin1Char(' ') + a.ucret;
        QCOMPARE(yazilan, (QStringList{"00101 10.00", "00104 6.00"}));
        QCOMPARE(sonuc.silinen.size(), 3);
        // The card payroll lacks has its deductions all the same.
        QCOMPARE(DeductionFixture(m_db->session()).card(3), QStringLiteral("00:15:00|15.00"));

        aktar();
        QCOMPARE(m_pdks->avanslar(), kSonra);
    }

    // Before payroll is touched the plan says what will be posted and what not, and
    // why; after the run the account says what was.
    void accountBeforeAndAfter()
    {
        hazirla(QStringLiteral("MyISAM"));
        const AktarimPlani plan = aktarimiHazirla(m_db->session(), m_pdks->s(), istek());
        QCOMPARE(m_pdks->avanslar(), kOnce);
        QCOMPARE(
            kesintiaktarimi::planMetni(plan),
            (QStringList{"Aktarım tarihi: 28.02.2010", "Bordro alanı: 199 Tuvalet Süre Aşımı Kesintisi",
                         "Yazılacak: 2 kişi, toplam 16,00 TL", "    00101 Ad Soyad: 10,00", "    00104 Ad Soyad: 6,00",
                         "Yazılmayacak: 2 kişi", "    00102 Ad Soyad: 0,00 (kesintisi yok, varsa eski avansı silinir)",
                         "    00103 Ad Soyad: 15,00 (PDKS'de bu kart numarası yok)"}));
        const AktarimSonucu sonuc = aktarimiYap(m_pdks->s(), plan);
        QCOMPARE(m_pdks->avanslar(), kSonra);
        QCOMPARE(kesintiaktarimi::sonucMetni(sonuc),
                 (QStringList{kesintiaktarimi::kAktarildi, "Aktarım tarihi: 28.02.2010",
                              "Bordro alanı: 199 Tuvalet Süre Aşımı Kesintisi", "Yazılan: 2 kişi, toplam 16,00 TL",
                              "    00101 Ad Soyad: 10,00", "    00104 Ad Soyad: 6,00", "Yazılmayan: 2 kişi",
                              "    00102 Ad Soyad: 0,00 (kesintisi yok, eski avansı silindi)",
                              "    00103 Ad Soyad: 15,00 (PDKS'de bu kart numarası yok)",
                              "Yerine yenisi yazılan ya da silinen eski avans: 3"}));
    }

    // A box with hundreds of persons would push its buttons off the screen: a long
    // account shows its summary, the persons in the box's details.
    void longAccountInTheBoxDetails()
    {
        QStringList hesap{"Aktarım tarihi: 28.02.2010", "Yazılacak: 30 kişi, toplam 30,00 TL"};
        for (int i = 0; i < 30; ++i)
            hesap << QStringLiteral("    %1 Ad Soyad: 1,00").arg(100 + i);
        QString ayrinti;
        QCOMPARE(kesintiaktarimi::kutuMetni(hesap, &ayrinti),
                 QStringLiteral("Aktarım tarihi: 28.02.2010\nYazılacak: 30 kişi, toplam 30,00 TL\n"
                                "(Kişiler tek tek ayrıntıda.)"));
        QCOMPARE(ayrinti, hesap.join(QLatin1Char('\n')));
        hesap = hesap.mid(0, 10);
        QCOMPARE(kesintiaktarimi::kutuMetni(hesap, &ayrinti), hesap.join(QLatin1Char('\n')));
        QVERIFY(ayrinti.isEmpty());
    }

    void allCards()
    {
        m_db->clear();
        QCOMPARE(kesintiaktarimi::tumKartlar(m_db->session()).idlistesi, QStringLiteral("(\"\")"));
        DeductionFixture(m_db->session()).person(7, "00107", "1", "60");
        const SecimSonucu bir = kesintiaktarimi::tumKartlar(m_db->session());
        QCOMPARE(bir.idlistesi, QStringLiteral("(\"7\")"));
        QCOMPARE(bir.kartlistesi, QStringLiteral("(\"00107\")"));
    }

    void checksChangeNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("warning");
        const QString ids = sql::valueList({"1", "2", "3", "4"});
        const QDate from(2010, 2, 15), to(2010, 2, 16);
        QTest::newRow("payroll lacks the field") << "198" << ids << from << to << kesintiaktarimi::kBordroYok;
        QTest::newRow("nobody chosen") << "199"
                                       << "" << from << to << kesintiaktarimi::kSecimYok;
        QTest::newRow("no start date") << "199" << ids << QDate() << to << kesintiaktarimi::kTarihYok;
        QTest::newRow("end before start, silently") << "199" << ids << to << from << QString();
    }
    void checksChangeNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, ids);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, warning);
        hazirla(QStringLiteral("InnoDB"));
        aktar(); // result rows and totals to keep
        const QStringList sistemOnce = sistem();
        const QStringList pdksOnce = m_pdks->avanslar();
        AktarimIstegi i = istek();
        i.bordroAlani = field;
        i.idlistesi = ids;
        i.tarihinden = from;
        i.tarihine = to;
        try {
            const AktarimSonucu sonuc = aktar(i);
            QVERIFY2(warning.isEmpty(), "no warning");
            QVERIFY(!sonuc.yapildi);
        } catch (const PdksUyarisi &u) {
            QCOMPARE(u.metin(), warning);
        }
        QCOMPARE(sistem(), sistemOnce);
        QCOMPARE(m_pdks->avanslar(), pdksOnce);
    }

    void failureInTheMiddle_data() { replacesAdvances_data(); }
    // Payroll refuses one person's advance after another's has been written.
    void failureInTheMiddle()
    {
        QFETCH(QString, engine);
        hazirla(engine);
        m_pdks->s().exec(QStringLiteral("update personel_avans set ucret=4 where personel_id=504"));
        m_pdks->s().execAffected(
            QStringLiteral("create trigger reddet before insert on personel_avans for each row "
                           "if new.personel_id = 504 then signal sqlstate '45000' set message_text = "
                           "'bordro kapalı'; end if"));
        const QStringList once = m_pdks->avanslar();
        QStringList hesap;
        try {
            aktar();
            QFAIL("no error");
        } catch (const AktarimYarida &h) {
            hesap = kesintiaktarimi::yaridaMetni(h);
        }
        QCOMPARE(hesap.first(), QStringLiteral("PDKS aktarımı yarıda kaldı: bordro kapalı"));
        if (engine == QLatin1String("InnoDB")) {
            QCOMPARE(hesap.mid(3), QStringList{"PDKS'de hiçbir avans değişmedi; aktarımı yeniden başlatabilirsiniz."});
            QCOMPARE(m_pdks->avanslar(), once);
        } else {
            // The persons already done are named, so that nobody posts them again.
            QCOMPARE(hesap.mid(3),
                     (QStringList{"PDKS'ye yazılmış olanlar: 1 kişi. Bunları elle girmeyin; aktarımı "
                                  "yeniden başlatmak onları ikinci kez yazmaz.",
                                  "    00101 Ad Soyad: 10,00", "Yazılamayanlar: 1 kişi", "    00104 Ad Soyad: 6,00"}));
            // Without transactions: those before are done, the refused one keeps its old
            // advance; nobody is left with neither.
            QCOMPARE(m_pdks->avanslar(),
                     sirali({"501|2010-02-28|3.00|200", "501|2010-02-28|10.00|199", "501|2010-03-30|1.00|199",
                             "504|2010-02-28|4.00|199", "599|2010-02-28|9.99|199"}));
        }
        // Once payroll takes it again, a run gives what one run without failure gives.
        m_pdks->s().exec(QStringLiteral("drop trigger reddet"));
        aktar();
        QCOMPARE(m_pdks->avanslar(), kSonra);
    }

    // A payroll server that stops answering in the middle of a run ends it with an
    // error once the statement's time is up, instead of holding the program; payroll
    // keeps what it had, and the next run goes through.
    void payrollServerHangs()
    {
        hazirla(QStringLiteral("InnoDB"));
        OzelSunucu sunucu;
        QVERIFY(sunucu.kur());
        QVERIFY2(sunucu.baslat(), qPrintable(sunucu.hataKaydi()));
        {
            SqlSession kurulum(Database::open(sunucu.parametreler({}), QStringLiteral("pdks-kurulum")));
            kurulum.exec(QStringLiteral("CREATE DATABASE pdks CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci"));
        }
        Database::close(QStringLiteral("pdks-kurulum"));
        ConnectionParams p = sunucu.parametreler(QStringLiteral("pdks"));
        p.ioTimeout = 2;
        PdksBaglantisi pdks(QStringLiteral("pdks-donuk"));
        QVERIFY(pdks.baglan(p));
        pdksTablolari(pdks.session(), QStringLiteral("InnoDB"));
        pdks.session().exec(QStringLiteral("insert into kodlar_bordro values (199, 'Kesinti'); "
                                           "insert into personel_kartlari (id, kartno) values (501, '00101'); "
                                           "insert into personel_avans values (501, '2010-02-28', 7.77, 199)"));

        QElapsedTimer sure;
        sure.start();
        bool donduruldu = false;
        try {
            kesintileriAktar(m_db->session(), pdks.session(), istek(), [&](int yapilan, int) {
                if (yapilan == 0)
                    donduruldu = ::kill(pid_t(sunucu.pid()), SIGSTOP) == 0;
            });
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.isLostOrTimedOut(), qPrintable(e.text()));
        }
        ::kill(pid_t(sunucu.pid()), SIGCONT);
        QVERIFY(donduruldu);
        QVERIFY2(sure.elapsed() < 30000, qPrintable(QString::number(sure.elapsed())));

        QVERIFY(pdks.baglan(p));
        const auto avanslar = [&pdks] {
            return pdks.session()
                .select(QStringLiteral("select group_concat(concat_ws('|', personel_id, tarih, ucret, bordro_id)) "
                                       "from personel_avans"))
                .value(0, 0)
                .toString();
        };
        QCOMPARE(avanslar(), QStringLiteral("501|2010-02-28|7.77|199"));

        // Frozen between the question and the posting: nobody can tell whether the last
        // statement took effect, and the account does not claim it.
        const AktarimPlani plan = aktarimiHazirla(m_db->session(), pdks.session(), istek());
        QVERIFY(::kill(pid_t(sunucu.pid()), SIGSTOP) == 0);
        QStringList hesap;
        try {
            aktarimiYap(pdks.session(), plan);
            QFAIL("no error");
        } catch (const AktarimYarida &h) {
            hesap = kesintiaktarimi::yaridaMetni(h);
        }
        ::kill(pid_t(sunucu.pid()), SIGCONT);
        QVERIFY2(hesap.value(3).startsWith(QStringLiteral("PDKS bağlantısı yanıt vermedi")),
                 qPrintable(hesap.join('|')));
        QVERIFY(!hesap.join(QLatin1Char('\n')).contains(QStringLiteral("hiçbir avans değişmedi")));

        QVERIFY(pdks.baglan(p));
        kesintileriAktar(m_db->session(), pdks.session(), istek());
        QCOMPARE(avanslar(), QStringLiteral("501|2010-02-28|10.00|199"));
    }

    // Left over by a failure without transactions: old and new advance side by side, or
    // the same one twice. The next run leaves one.
    void tidiesLeftovers()
    {
        hazirla(QStringLiteral("MyISAM"));
        m_pdks->avans(501, "2010-02-28", "10.00", 199);
        m_pdks->avans(504, "2010-02-28", "6.00", 199);
        aktar();
        QCOMPARE(m_pdks->avanslar(), kSonra);
    }
};

QTEST_GUILESS_MAIN(TestKesintiAktarimi)
#include "tst_kesintiaktarimi.moc"
