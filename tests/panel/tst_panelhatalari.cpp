#include "clock.h"
#include "database.h"
#include "inifile.h"
#include "ozelsunucu.h"
#include "panel.h"
#include "sahtecihaz.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "terminalthread.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The panel when things go wrong around it, on a server of this test alone that the
// test freezes (SIGSTOP) and lets go: every pass still gets an answer at its door in
// time, a flooding terminal does not hold up another door, a numbered pass is
// acknowledged only once it is safe, and closing ends within seconds.
class tst_PanelHatalari : public QObject
{
    Q_OBJECT

    OzelSunucu m_sunucu;
    QTemporaryDir m_klasor;
    std::unique_ptr<SqlSession> m_s;
    SystemClock m_clock;

    const QString kMesgul = QStringLiteral("line 2 0 \"  Sistem meşgul\"");
    const QString kSure = QStringLiteral("Neden=Sistem meşgul: süresi içinde karar verilemedi");
    const QString kKuyruk = QStringLiteral("Neden=Sistem meşgul: cihazın geçiş kuyruğu dolu");
    const QString kKapanis = QStringLiteral("Neden=Panel kapanıyor: geçiş değerlendirilmedi");

    SqlSession &s() { return *m_s; }

    QString logMetni() const
    {
        QFile f(m_klasor.filePath(QStringLiteral("Log.ini")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int satirlar() { return s().select(QStringLiteral("select id from hareketler")).size(); }

    void ayarlar(int gecisSuresi)
    {
        IniFile ini(m_klasor.filePath(QStringLiteral("Sorvani.ini")));
        ini.setValue(QStringLiteral("login"), QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("login"), QStringLiteral("port"), QString::number(m_sunucu.port()));
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("tetiksuresi"), QStringLiteral("7"));
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("izinlises"), QStringLiteral("3"));
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("izinsizses"), QStringLiteral("4"));
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("gecissuresi"), QString::number(gecisSuresi));
        // The refusals themselves: no deciding from the panel's copy meanwhile.
        ini.setValue(QStringLiteral("ayarlar"), QStringLiteral("cevrimdisikarar"), QStringLiteral("0"));
        QVERIFY(ini.save());
    }

    void cihaz(int cihazno, quint16 port)
    {
        s().exec(QStringLiteral("insert into cihazlar (cihazno, cihazadi, baglantitipi, ipadres, ipport, makineno, "
                                "aktif) values (%1, 'Kapı', 1, '127.0.0.1', %2, 1, 1)")
                     .arg(sql::quote(cihazno), sql::quote(port)));
    }

    std::unique_ptr<Panel> panel(Panel::CihazYapici yapici = {})
    {
        auto p = std::make_unique<Panel>(m_clock);
        p->setKontrolSuresi(400, 50);
        p->setKapanisYoklamasi(50);
        p->setGosterme(50);
        p->setVeritabaniYoklamasi(300);
        if (yapici)
            p->setCihazYapici(std::move(yapici));
        if (!p->FormCreate(m_klasor.filePath(QStringLiteral("Sorvani.ini"))))
            qWarning("panel did not start: %s", qPrintable(p->hata()));
        return p;
    }

    static bool kapat(Panel &p, int ms = 15000)
    {
        QSignalSpy bitti(&p, &Panel::bitti);
        return p.kapanisiBaslat() && (bitti.wait(ms) || bitti.count() == 1);
    }

    // Links the panel's terminals and waits until the simulated one is subscribed.
    static void bagla(Panel &p, TerminalThread &t)
    {
        p.CihazlaraBaglan();
        QTRY_VERIFY(t.activity().contains(QStringLiteral("subscribe 32767")));
        t.takeActivity(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sunucu.kur());
        QVERIFY2(m_sunucu.baslat(), qPrintable(m_sunucu.hataKaydi()));
        m_sunucu.veritabaniOlustur(QStringLiteral("sorvani"));
        m_s = std::make_unique<SqlSession>(
            Database::open(m_sunucu.parametreler(QStringLiteral("sorvani")), QStringLiteral("test")));
        QVERIFY(Schema::create(s()));
        qputenv("SORVANI_CONFIG_DIR", m_klasor.path().toUtf8());
    }

    // The rules: card 00504 (Ali Veli) may enter all day; door 1 has entry terminal 1
    // and exit terminal 2.
    void init()
    {
        s().exec(QStringLiteral("UNLOCK TABLES")); // a case that failed may have left its lock
        for (const char *tablo : {"hareketler", "personel_giriscikis", "cihazlar", "kapilar", "personel_kartlari",
                                  "plan", "gun_detay", "gun", "grup"})
            s().exec(QStringLiteral("delete from %1").arg(QLatin1String(tablo)));
        s().exec(QStringLiteral(
            "insert into grup (id) values (1); insert into gun (id) values (1);"
            "insert into gun_detay (gun_id, tip, basla, bitis, giris_sayisi) values (1, 1, '00:00:00', '23:59:00', 99);"
            "insert into plan (grup_id, tarih, gun_id) values (1, curdate(), 1);"
            "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values (1, '00504', 'Ali', 'Veli', 1);"
            "insert into kapilar (id, giris_cihaz_id, cikis_cihaz_id) values (1, 1, 2)"));
        QFile::remove(m_klasor.filePath(QStringLiteral("Log.ini")));
    }

    void cleanup() { m_sunucu.coz(); }

    void cleanupTestCase()
    {
        m_s.reset();
        Database::close(QStringLiteral("test"));
    }

    // A frozen server: each pass is refused at its door when its time is up, although
    // the judge hangs on the server, and each refusal is in "Log.ini". Once the server
    // goes on, passes are judged again.
    void donmusSunucu()
    {
        ayarlar(1000);
        TerminalThread giris;
        cihaz(1, giris.port());
        auto p = panel();
        bagla(*p, giris);
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_VERIFY(giris.activity().contains(QStringLiteral("door-open 7")));
        QTRY_COMPARE(p->bekleyenKomutlar(), 0);
        giris.takeActivity(0);

        QSignalSpy retler(p.get(), &Panel::gecisReddedildi);
        m_sunucu.dondur();
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_COMPARE_WITH_TIMEOUT(retler.count(), 1, 5000);
        // The judge is still hung, or connecting again: this one is refused in time too.
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_COMPARE_WITH_TIMEOUT(retler.count(), 2, 5000);
        QTRY_COMPARE(giris.activity().count(kMesgul), 2);
        QCOMPARE(giris.activity().count(QStringLiteral("sound 4")), 2);
        QVERIFY(!giris.activity().contains(QStringLiteral("door-open 7")));
        const QString log = logMetni();
        QCOMPARE(log.count(kSure), 2);
        QCOMPARE(log.count(QStringLiteral("Kart=00504\n")), 2);
        QCOMPARE(log.count(QStringLiteral("Cihaz=1\n")), 2);

        m_sunucu.coz();
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_VERIFY_WITH_TIMEOUT(giris.activity().contains(QStringLiteral("door-open 7")), 10000);
        QCOMPARE(satirlar(), 2); // the refused passes are not recorded
        QVERIFY(kapat(*p));
    }

    // Closing ends within seconds with the judge hung on a frozen server, passes
    // waiting for it and a terminal that answers nothing.
    void donukSunucudaKapanis()
    {
        ayarlar(3000);
        TerminalThread giris;
        cihaz(1, giris.port());
        auto p = panel();
        bagla(*p, giris);
        QSignalSpy retler(p.get(), &Panel::gecisReddedildi);
        m_sunucu.dondur();
        for (int i = 0; i < 5; ++i)
            QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_COMPARE(p->hakem()->bekleyen() + retler.count(), 5);
        giris.setBehaviour(SimulatedTerminal::Behaviour::Silent);

        QElapsedTimer sure;
        sure.start();
        QVERIFY(kapat(*p));
        QVERIFY2(sure.elapsed() < 5000, qPrintable(QString::number(sure.elapsed())));
        // Nothing went unnoted: the waiting passes and the one the judge held.
        const QString log = logMetni();
        QCOMPARE(log.count(kKapanis) + log.count(kSure), 5);
    }

    // One terminal floods while the server is slow: another door's pass is judged
    // right after the pass under way, the flood's oldest passes are refused in
    // "Log.ini" when its queue is full, and every pass is recorded as of its arrival.
    void yogunCihaz()
    {
        ayarlar(60000);
        TerminalThread giris, cikis;
        cihaz(1, giris.port());
        cihaz(2, cikis.port());
        auto p = panel();
        p->CihazlaraBaglan();
        QTRY_VERIFY(giris.activity().contains(QStringLiteral("subscribe 32767")));
        QTRY_VERIFY(cikis.activity().contains(QStringLiteral("subscribe 32767")));
        giris.takeActivity(0);

        // The judge's first write waits for the lock; everything else queues behind it.
        s().exec(QStringLiteral("LOCK TABLES hareketler WRITE"));
        constexpr int kSel = 40;
        QVERIFY(giris.swipe(QStringLiteral("77777")));
        QTRY_COMPARE(s().select(QStringLiteral("select id from information_schema.processlist where state like "
                                               "'Waiting for table%'"))
                         .size(),
                     1);
        for (int i = 1; i < kSel; ++i)
            QVERIFY(giris.swipe(QStringLiteral("77777")));
        const int fazla = kSel - 1 - GecisHakemi::kKuyrukSiniri;
        QTRY_COMPARE(p->hakem()->bekleyen(), 1 + GecisHakemi::kKuyrukSiniri);
        const QTime varis = QTime::currentTime();
        QVERIFY(cikis.swipe(QStringLiteral("504")));
        QTRY_COMPARE(p->hakem()->bekleyen(), 2 + GecisHakemi::kKuyrukSiniri);
        QTRY_COMPARE(giris.activity().count(QStringLiteral("sound 4")), fazla);
        QTest::qWait(2500);
        const QTime acildi = QTime::currentTime();
        s().exec(QStringLiteral("UNLOCK TABLES"));

        QTRY_COMPARE_WITH_TIMEOUT(satirlar(), kSel - fazla + 1, 20000);
        const SqlRows r = s().select(QStringLiteral("select cihaz, saat from hareketler order by id"));
        QCOMPARE(r.value(0, 0).toInt(), 1);
        QCOMPARE(r.value(1, 0).toInt(), 2); // right after the pass under way
        for (int i = 2; i < r.size(); ++i)
            QCOMPARE(r.value(i, 0).toInt(), 1);
        const QTime saat = r.value(1, 1).toTime();
        QVERIFY2(qAbs(saat.secsTo(varis)) <= 1 && saat.secsTo(acildi) >= 2, qPrintable(saat.toString()));
        QCOMPARE(logMetni().count(kKuyruk), fazla);
        QTRY_VERIFY(cikis.activity().contains(QStringLiteral("door-open 7")));
        QVERIFY(kapat(*p));
    }

    // A numbered pass is acknowledged once its record is committed, or once its
    // refusal for want of the database is in "Log.ini"; never before.
    void numaraliGecis()
    {
        ayarlar(2000);
        s().exec(QStringLiteral("insert into cihazlar (cihazno, baglantitipi, ipadres, ipport, aktif) values (1, 1, "
                                "'127.0.0.1', 1, 1)"));
        SahteCihaz *sahte = nullptr;
        auto p = panel([&sahte] { return sahte = new SahteCihaz; });
        p->CihazlaraBaglan();
        QTRY_VERIFY(sahte && sahte->cagrilar().contains(QStringLiteral("SubscribeEvents 1 32767")));

        s().exec(QStringLiteral("LOCK TABLES hareketler WRITE"));
        Q_EMIT sahte->OnNumberedPass(sahte, QStringLiteral("504"), 41, okuma());
        QTest::qWait(500);
        QVERIFY(!sahte->cagrilar().contains(QStringLiteral("AcknowledgePass 41")));
        s().exec(QStringLiteral("UNLOCK TABLES"));
        QTRY_VERIFY(sahte->cagrilar().contains(QStringLiteral("AcknowledgePass 41")));
        QCOMPARE(satirlar(), 1);
        QTRY_VERIFY(sahte->cagrilar().contains(QStringLiteral("OpenDoor 1 7")));

        // A frozen server: the door is told no in time, and the terminal keeps the pass
        // until it is recorded, as refused at its door.
        m_sunucu.dondur();
        Q_EMIT sahte->OnNumberedPass(sahte, QStringLiteral("504"), 42, okuma());
        QTRY_VERIFY_WITH_TIMEOUT(sahte->cagrilar().contains(QStringLiteral("WriteScreenLine 2 0   Sistem meşgul")),
                                 10000);
        QTRY_VERIFY(logMetni().contains(QStringLiteral("GecisNo=42\n")));
        QTest::qWait(1000);
        QVERIFY(!sahte->cagrilar().contains(QStringLiteral("AcknowledgePass 42")));
        m_sunucu.coz();
        QTRY_VERIFY_WITH_TIMEOUT(sahte->cagrilar().contains(QStringLiteral("AcknowledgePass 42")), 20000);
        QCOMPARE(satirlar(), 2);
        QCOMPARE(s().select(QStringLiteral("select gecisdurum from hareketler order by id desc limit 1"))
                     .value(0, 0)
                     .toInt(),
                 2);
        QCOMPARE(s().select(QStringLiteral("select count(*) from personel_giriscikis where giris_izin=1"))
                     .value(0, 0)
                     .toInt(),
                 1);
        QVERIFY(kapat(*p));
    }
};

QTEST_GUILESS_MAIN(tst_PanelHatalari)
#include "tst_panelhatalari.moc"
