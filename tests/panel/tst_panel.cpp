#include "dataset.h"
#include "inifile.h"
#include "izkem.h"
#include "paneldatalar.h"
#include "panelortami.h"

#include <QtTest>

namespace {

QStringList gecisSonrasi(const QStringList &etkinlik)
{
    // What the terminal was made to do after its link and subscription.
    QStringList s = etkinlik;
    s.removeAll(QStringLiteral("connected"));
    s.removeAll(QStringLiteral("subscribe 32767"));
    return s;
}

int threadSayisi()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

class tst_Panel : public QObject
{
    Q_OBJECT

    TestDatabase m_db;

private Q_SLOTS:
    // An allowed entry opens the door, sounds, and shows the verdict for a moment; a
    // refused one sounds, clears and shows its own lines. One movement row each.
    void gecis_data()
    {
        QTest::addColumn<QString>("kart");
        QTest::addColumn<int>("ekranBayragi");
        QTest::addColumn<QStringList>("beklenen");
        QTest::addColumn<int>("gecisdurum");

        QTest::newRow("izinli") << QStringLiteral("504") << 0
                                << QStringList{QStringLiteral("door-open 7"),
                                               QStringLiteral("sound 3"),
                                               QStringLiteral("clear"),
                                               QStringLiteral("line 0 0 \"  İzin verildi  \""),
                                               QStringLiteral("line 1 0 \"     00504\""),
                                               QStringLiteral("line 2 0 \"    Ali Veli\""),
                                               QStringLiteral("line 3 0 \"\""),
                                               QStringLiteral("end-message")}
                                << 1;
        QTest::newRow("izinsiz") << QStringLiteral("77777") << 0
                                 << QStringList{QStringLiteral("sound 4"),
                                                QStringLiteral("clear"),
                                                QStringLiteral("clear"),
                                                QStringLiteral("line 0 0 \" İzin verilmedi  \""),
                                                QStringLiteral("line 1 0 \"     77777\""),
                                                QStringLiteral("line 2 0 \" Tanımsız Kart\""),
                                                QStringLiteral("line 3 0 \"\""),
                                                QStringLiteral("end-message")}
                                 << 2;
        QTest::newRow("ekran bayrağı: yazı yok")
            << QStringLiteral("504") << 1 << QStringList{QStringLiteral("door-open 7"), QStringLiteral("sound 3")} << 1;
        QTest::newRow("reddedilen ekranı yine temizler")
            << QStringLiteral("77777") << 1 << QStringList{QStringLiteral("sound 4"), QStringLiteral("clear")} << 2;
        QTest::newRow("altı hane: son beş")
            << QStringLiteral("100504") << 1 << QStringList{QStringLiteral("door-open 7"), QStringLiteral("sound 3")}
            << 1;
    }
    void gecis()
    {
        QFETCH(QString, kart);
        QFETCH(int, ekranBayragi);
        QFETCH(QStringList, beklenen);
        QFETCH(int, gecisdurum);

        PanelOrtami o(m_db);
        o.kurallar();
        TerminalThread *giris = o.cihazEkle(1);
        giris->setScreenFlag(ekranBayragi);
        auto panel = o.panel();
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        QTRY_VERIFY(giris->activity().contains(QStringLiteral("subscribe 32767")));
        giris->takeActivity(0);

        QVERIFY(giris->swipe(kart));
        QTRY_COMPARE(gecisSonrasi(giris->activity()), beklenen);
        QTRY_COMPARE(panel->bekleyenKomutlar(), 0);
        QCOMPARE(gecisSonrasi(giris->activity()), beklenen);

        const SqlRows r = o.db.session().select(QStringLiteral("select kartno, cihaz, gecisdurum from hareketler"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.value(0, 0).toString(), kart.right(5).rightJustified(5, QLatin1Char('0')));
        QCOMPARE(r.value(0, 1).toInt(), 1);
        QCOMPARE(r.value(0, 2).toInt(), gecisdurum);
        QVERIFY(kapat(*panel));
    }

    // Every verdict for a terminal goes through the terminal's one command queue, in
    // order and with no thread of its own; the newest verdict is shown to the end.
    void komutKuyrugu()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        TerminalThread *giris = o.cihazEkle(1);
        auto panel = o.panel();
        panel->setGosterme(1000);
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        QTRY_VERIFY(giris->activity().contains(QStringLiteral("subscribe 32767")));
        giris->takeActivity(0);

        const int once = threadSayisi();
        for (int i = 0; i < 20; ++i)
            QVERIFY(giris->swipe(QStringLiteral("77777")));
        int enCok = once;
        const auto bitti = [&] {
            enCok = std::max(enCok, threadSayisi());
            return o.db.session().select(QStringLiteral("select id from hareketler")).size() == 20
                   && panel->bekleyenKomutlar() == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(bitti(), 20000);
        QVERIFY2(enCok <= once + 1, qPrintable(QStringLiteral("%1 threads, %2 before").arg(enCok).arg(once)));
        const QStringList etkinlik = giris->activity();
        QCOMPARE(etkinlik.count(QStringLiteral("sound 4")), 20);
        QCOMPARE(etkinlik.last(), QStringLiteral("end-message"));
        QVERIFY(kapat(*panel));
    }

    // Closing ends within seconds whatever the command queues still hold: a verdict
    // being shown is cut short and those waiting are dropped.
    void kuyrukDoluykenKapanis()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        TerminalThread *giris = o.cihazEkle(1);
        auto panel = o.panel();
        panel->setGosterme(30000);
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        for (int i = 0; i < 5; ++i)
            QVERIFY(giris->swipe(QStringLiteral("77777")));
        QTRY_COMPARE(o.db.session().select(QStringLiteral("select id from hareketler")).size(), 5);
        QTRY_COMPARE(panel->bekleyenKomutlar(), 1); // the last one, on the screen
        QElapsedTimer sure;
        sure.start();
        QVERIFY(kapat(*panel, 15000));
        QVERIFY2(sure.elapsed() < 5000, qPrintable(QString::number(sure.elapsed())));
    }

    // Below control version 6.0.0.0 the panel listens to the plain event and never
    // subscribes; a pass is still judged once.
    void eskiKontrolSurumu()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        TerminalThread *giris = o.cihazEkle(1);
        auto panel = o.panel(false);
        panel->setKontrolVersiyonu(0x05020000);
        QVERIFY(panel->FormCreate(o.ayarDosyasi()));
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        QVERIFY(giris->swipe(QStringLiteral("504")));
        QTRY_VERIFY(giris->activity().contains(QStringLiteral("end-message")));
        QVERIFY(!giris->activity().contains(QStringLiteral("subscribe 32767")));
        QCOMPARE(o.db.session().select(QStringLiteral("select id from hareketler")).size(), 1);
        QVERIFY(kapat(*panel));
    }

    // The start leaves the stored states alone (another panel may hold the terminals);
    // linking resets each terminal this panel holds, then an unreachable terminal and an
    // inactive row report 2 and a reachable one 1. The inactive row's terminal is never
    // linked.
    void baslangicDurumlari()
    {
        PanelOrtami o(m_db);
        o.cihazEkle(1);
        o.cihazEkle(2, PanelOrtami::kapaliPort());
        TerminalThread *pasif = o.cihazEkle(3, 0, 0);
        auto panel = o.panel();
        QCOMPARE(o.durum(1), 7);
        QCOMPARE(o.durum(2), 7);
        QCOMPARE(o.durum(3), 7);
        QCOMPARE(panel->baslik(), QStringLiteral("SorvaniTakip Kontrol Panel ")); // no version block in a test
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        QTRY_COMPARE(o.durum(2), 2);
        QTRY_COMPARE(o.durum(3), 2);
        QTest::qWait(3 * PanelOrtami::kSure);
        QVERIFY(!pasif->activity().contains(QStringLiteral("connected")));
        QCOMPARE(o.durum(2), 2);
        QVERIFY(kapat(*panel));
    }

    // A terminal taken down turns to 2 at the next probe, and back to 1 in the first
    // cycle after it comes up.
    void cihazDuserKalkar()
    {
        PanelOrtami o(m_db);
        TerminalThread *t = o.cihazEkle(1);
        auto panel = o.panel();
        QSignalSpy degisimler(panel.get(), &Panel::durumDegisti);
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        t->setDown(true);
        QTRY_COMPARE_WITH_TIMEOUT(o.durum(1), 2, 3 * PanelOrtami::kSure + 2000);
        t->setDown(false);
        QTRY_COMPARE_WITH_TIMEOUT(o.durum(1), 1, 3 * PanelOrtami::kSure + 2000);
        QCOMPARE(degisimler.count(), 3); // up, down, up: only changes are stored
        QVERIFY(kapat(*panel));
    }

    // "Bağlantıları Güncelle" resets every state and builds the workers from the table
    // as it is now: an edited port is used, a row ticked off is dropped for good.
    void guncelle()
    {
        PanelOrtami o(m_db);
        TerminalThread *a = o.cihazEkle(1);
        TerminalThread *b = o.cihazEkle(2);
        o.cihazEkle(3, PanelOrtami::kapaliPort());
        auto panel = o.panel();
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        QTRY_COMPARE(o.durum(2), 1);
        QTRY_COMPARE(o.durum(3), 2);

        TerminalThread yeni;
        o.db.session().exec(
            QStringLiteral("update cihazlar set ipport=%1 where cihazno=3").arg(sql::quote(yeni.port())));
        o.db.session().exec(QStringLiteral("update cihazlar set aktif=0 where cihazno=2"));
        a->takeActivity(0);
        b->takeActivity(0);
        QSignalSpy bitti(panel.get(), &Panel::guncellemeBitti);
        panel->BaglantilariGuncelle();
        QCOMPARE(o.durum(1), 0);
        QVERIFY(bitti.wait(5000));
        QTRY_COMPARE(o.durum(1), 1);
        QTRY_COMPARE(o.durum(3), 1);
        QTRY_COMPARE(o.durum(2), 2);
        QVERIFY(yeni.activity().contains(QStringLiteral("connected")));
        // The old links were closed without a session end; the inactive row's stays closed.
        QVERIFY(b->activity().contains(QStringLiteral("disconnected")));
        QVERIFY(!b->activity().contains(QStringLiteral("end-session")));
        QTest::qWait(2 * PanelOrtami::kSure);
        QVERIFY(!b->activity().contains(QStringLiteral("connected")));
        QCOMPARE(panel->CihazListesi().size(), size_t(3));
        QVERIFY(kapat(*panel));
    }

    // Rows that share a terminal number: only the first is linked, so a swipe at
    // another row's terminal can open no door of the first. The others show "not
    // connected", also after a rebuild, and "Log.ini" names them.
    void ayniCihazNo()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        QFile::remove(o.db.folder() + QStringLiteral("Log.ini"));
        TerminalThread *ilk = o.cihazEkle(1);
        TerminalThread ikinci;
        o.cihazEkle(1, ikinci.port());
        const auto durumlar = [&o] {
            QList<int> d;
            const SqlRows r = o.db.session().select(QStringLiteral("select durum from cihazlar order by id"));
            for (int i = 0; i < r.size(); ++i)
                d << r.value(i, 0).toInt();
            return d;
        };
        auto panel = o.panel();
        panel->CihazlaraBaglan();
        QCOMPARE(panel->CihazListesi().size(), size_t(1));
        QTRY_COMPARE(durumlar(), (QList<int>{1, 2}));

        const IniFile log(o.db.folder() + QStringLiteral("Log.ini"));
        QFile logDosyasi(log.path());
        QVERIFY(logDosyasi.open(QIODevice::ReadOnly));
        const QString logMetni = QString::fromUtf8(logDosyasi.readAll());
        QVERIFY2(logMetni.contains(QStringLiteral("Cihaz No 1 birden çok satırda: \"Kapı 1\"")), qPrintable(logMetni));
        QVERIFY(logMetni.contains(QStringLiteral("HataKodu=0")));

        QVERIFY(!ikinci.swipe(QStringLiteral("504"))); // no host linked to it
        QVERIFY(ilk->swipe(QStringLiteral("504")));
        QTRY_VERIFY(ilk->activity().contains(QStringLiteral("door-open 7")));
        QCOMPARE(o.db.session().select(QStringLiteral("select cihaz from hareketler")).value(0, 0).toInt(), 1);

        QSignalSpy bitti(panel.get(), &Panel::guncellemeBitti);
        panel->BaglantilariGuncelle();
        QVERIFY(bitti.wait(5000));
        QTRY_COMPARE(durumlar(), (QList<int>{1, 2}));
        QTest::qWait(2 * PanelOrtami::kSure);
        QCOMPARE(durumlar(), (QList<int>{1, 2}));
        QVERIFY(!ikinci.activity().contains(QStringLiteral("connected")));
        QVERIFY(kapat(*panel));
    }

    // Rebuilding while the new workers' first reports are on their way, again and
    // again, never hangs: a worker waiting for its report ends when told to.
    void arkaArkayaGuncelle()
    {
        PanelOrtami o(m_db);
        for (int i = 1; i <= 4; ++i)
            o.cihazEkle(i);
        auto panel = o.panel();
        panel->CihazlaraBaglan();
        for (int i = 0; i < 5; ++i) {
            QSignalSpy bitti(panel.get(), &Panel::guncellemeBitti);
            panel->BaglantilariGuncelle();
            QVERIFY(bitti.count() == 1 || bitti.wait(5000));
        }
        for (int i = 1; i <= 4; ++i)
            QTRY_COMPARE(o.durum(i), 1);
        QVERIFY(kapat(*panel));
    }

    // The closing sequence: every worker stops, every open link ends its session, the
    // progress reaches the number of entries, everything is released. A second
    // request while it runs changes nothing and the program still ends.
    void kapanis()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        TerminalThread *a = o.cihazEkle(1);
        TerminalThread *b = o.cihazEkle(2);
        o.cihazEkle(3, PanelOrtami::kapaliPort());
        TerminalThread *pasif = o.cihazEkle(4, 0, 0);
        auto panel = o.panel();
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        QTRY_COMPARE(o.durum(2), 1);
        QTRY_COMPARE(o.durum(4), 2);
        QVERIFY(a->swipe(QStringLiteral("504"))); // a verdict still being shown when closing begins
        QTRY_VERIFY(a->activity().contains(QStringLiteral("door-open 7")));

        QSignalSpy ilerleme(panel.get(), &Panel::kapanisIlerledi);
        QSignalSpy bitti(panel.get(), &Panel::bitti);
        QVERIFY(panel->kapanisiBaslat());
        QVERIFY(!panel->kapanisiBaslat());
        QVERIFY(bitti.wait(10000));
        QCOMPARE(ilerleme.last().at(0).toInt(), 4);
        QCOMPARE(ilerleme.last().at(1).toInt(), 4);
        QTRY_VERIFY(a->activity().contains(QStringLiteral("end-session")));
        QTRY_VERIFY(b->activity().contains(QStringLiteral("end-session")));
        QVERIFY(!pasif->activity().contains(QStringLiteral("end-session")));
        QVERIFY(panel->CihazListesi().empty());
        QVERIFY(!panel->datalar());
        QCOMPARE(panel->bekleyenKomutlar(), 0);
        QVERIFY(panel->findChildren<IZKEM *>().isEmpty());
    }

    // Closing while a rebuild is under way still ends, and builds nothing new.
    void guncellerkenKapanis()
    {
        PanelOrtami o(m_db);
        o.cihazEkle(1);
        o.cihazEkle(2, PanelOrtami::kapaliPort());
        auto panel = o.panel();
        panel->CihazlaraBaglan();
        QTRY_COMPARE(o.durum(1), 1);
        panel->BaglantilariGuncelle();
        QVERIFY(kapat(*panel));
        QVERIFY(panel->CihazListesi().empty());
    }

    // An empty terminal table: the panel starts with no entry and ends at the first poll.
    void bosTablo()
    {
        PanelOrtami o(m_db);
        auto panel = o.panel();
        panel->CihazlaraBaglan();
        QVERIFY(panel->CihazListesi().empty());
        QElapsedTimer t;
        t.start();
        QVERIFY(kapat(*panel));
        QVERIFY(t.elapsed() < 2000);
    }

    // A database that cannot be reached: the reason is told, no entry exists, and
    // closing ends the panel.
    void veritabaniYok()
    {
        PanelOrtami o(m_db);
        ConnectionParams yanlis = o.db.params();
        yanlis.port = PanelOrtami::kapaliPort();
        o.db.writeSettings(yanlis, {}, QStringLiteral("Sorvani.ini"));
        auto panel = o.panel(false);
        QVERIFY(!panel->FormCreate(o.ayarDosyasi()));
        QVERIFY(panel->veritabaniYok());
        QVERIFY(!panel->hata().isEmpty());
        QVERIFY(panel->baslik().isEmpty());
        panel->CihazlaraBaglan();
        QVERIFY(panel->CihazListesi().empty());
        QVERIFY(kapat(*panel));
    }

    // A settings value that is not a number where a number is needed stops the start
    // before the connection, with the reason.
    void ayarHatasi()
    {
        PanelOrtami o(m_db);
        o.ayarlariYaz(QStringLiteral("[ayarlar]\nekcikissaat=yirmi"));
        auto panel = o.panel(false);
        QVERIFY(!panel->FormCreate(o.ayarDosyasi()));
        QVERIFY(panel->hata().contains(QStringLiteral("yirmi")));
        QVERIFY(!panel->veritabaniYok());
        QVERIFY(!panel->datalar());
    }
};

QTEST_GUILESS_MAIN(tst_Panel)
#include "tst_panel.moc"
