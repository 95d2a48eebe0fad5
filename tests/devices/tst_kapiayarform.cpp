#include "dataset.h"
#include "kapiayarform.h"
#include "kapiortami.h"
#include "listcommands.h"
#include "messages.h"
#include "terminalthread.h"

#include <QAction>
#include <QtTest>

// The network door window: terminals connected at its creation with device control
// on, a swipe judged and carried out on the terminal, the texts of a verdict.
class TestKapiayarform : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

private slots:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    void init() { Messages::takeShown(); }

    void smallestFreeNumber_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("free");
        QTest::newRow("1 2 4") << QList<int>{4, 1, 2} << 3;
        QTest::newRow("1 2 3") << QList<int>{1, 2, 3} << 4;
        QTest::newRow("empty") << QList<int>{} << 1;
        QTest::newRow("2 3") << QList<int>{2, 3} << 1;
        QTest::newRow("twice 1") << QList<int>{1, 1, 2} << 3;
    }
    void smallestFreeNumber()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, free);
        QCOMPARE(enKucukBosCihazNo(numbers), free);
    }

    void texts()
    {
        QCOMPARE(baudRate(1), 9600);
        QCOMPARE(baudRate(5), 115200);
        QCOMPARE(baudRate(6), 0);
        QCOMPARE(izinSatirlari(QStringLiteral("00500"), QStringLiteral("Ali Kaya")),
                 (QStringList{"  İzin verildi  ", "     00500", "    Ali Kaya"}));
        // A name of 15 characters or more is not moved.
        QCOMPARE(izinSatirlari({}, QStringLiteral("Abdurrahman Yılmazoğulları")).at(2),
                 QStringLiteral("Abdurrahman Yılmazoğ"));
    }

    // A new terminal row takes the smallest free number and gets its control, not
    // connected; a deleted one loses its control, only when the question is answered Yes.
    void insertAndDelete()
    {
        KapiOrtami o(*m_db);
        auto d = o.baslat(QStringLiteral("00500"), QStringLiteral("cihazmodel=0\nCihazKontrol=0\n"));
        QVERIFY(d);
        o.s().exec(QStringLiteral("insert into cihazlar (cihazno, cihazadi) values (1, 'A'), (2, 'B'), (4, 'D')"));
        d->cihaztable()->refresh();
        Tkapiayarform w(*d, o.clock());
        QVERIFY(!w.zkem(1)); // device control off: nothing is connected

        w.cihazKomutlari()->yeni()->trigger();
        DataSet *c = d->cihaztable();
        QCOMPARE(c->currentValue(QStringLiteral("cihazno")).toInt(), 3);
        QCOMPARE(c->currentValue(QStringLiteral("cihazadi")).toString(), QStringLiteral("Cihaz3"));
        QVERIFY(w.zkem(3));
        w.cihazKomutlari()->kaydet()->trigger();

        Messages::queueAnswer(QMessageBox::No);
        w.cihazKomutlari()->sil()->trigger();
        QVERIFY(w.zkem(3));
        QCOMPARE(o.s().select(QStringLiteral("select count(*) from cihazlar")).value(0, 0).toInt(), 4);
        Messages::queueAnswer(QMessageBox::Yes);
        w.cihazKomutlari()->sil()->trigger();
        QVERIFY(!w.zkem(3));
        QCOMPARE(o.s().select(QStringLiteral("select count(*) from cihazlar where cihazno=3")).value(0, 0).toInt(), 0);
        QCOMPARE(Messages::takeShown().first(), QStringLiteral("Bu cihazı silmek istediğinizden emin misiniz? "));
    }

    // With device control on the window connects its terminals and judges their swipes;
    // an allowed pass opens the door, sounds, and shows the pass's own card and name where
    // the terminal's screen flag (0) asks the host for text.
    void swipeJudged()
    {
        TerminalThread terminal;
        KapiOrtami o(*m_db);
        auto d = o.baslat(QStringLiteral("00500"), QStringLiteral("cihazmodel=0\n"));
        QVERIFY(d);
        o.s().execAll({QStringLiteral("insert into cihazlar (cihazno, cihazadi, baglantitipi, makineno, ipadres, "
                                      "ipport) values (1, 'Giriş', 1, 1, '127.0.0.1', %1), "
                                      "(2, 'Yok', 1, 1, '127.0.0.1', 1)")
                           .arg(terminal.port()),
                       QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values "
                                      "(1, 'WC 1', 1, 2)")});
        d->cihaztable()->refresh();
        Tkapiayarform w(*d, o.clock());
        QCOMPARE(terminal.takeActivity(2), (QStringList{"connected", "subscribe 32767"}));
        QCOMPARE(o.s().select(QStringLiteral("select durum from cihazlar order by cihazno")).value(0, 0).toInt(), 1);
        QCOMPARE(o.s().select(QStringLiteral("select durum from cihazlar order by cihazno")).value(1, 0).toInt(), 2);

        QVERIFY(terminal.swipe(QStringLiteral("500")));
        QTRY_COMPARE(o.hareketler(), QStringList{"00500|Ali Kaya|1|1"});
        QCOMPARE(terminal.takeActivity(6),
                 (QStringList{"door-open 30", "sound 0", "clear", "line 1 0 \"  İzin verildi  \"",
                              "line 2 0 \"     00500\"", "line 3 0 \"    Ali Kaya\""}));
        // A refused pass sounds and says so.
        QVERIFY(terminal.swipe(QStringLiteral("-1")));
        QTRY_COMPARE(o.hareketler().size(), 2);
        QCOMPARE(o.hareketler().at(1), QStringLiteral("?????|Tanımsız Kart|1|2"));
        QCOMPARE(terminal.takeActivity(3), (QStringList{"sound 2", "clear", "line 1 0 \"  İzin verilmedi\""}));
        // A number beyond 32 bits whose last five digits name Ali Kaya's card is no card.
        QVERIFY(terminal.swipe(QStringLiteral("4294900500")));
        QTRY_COMPARE(o.hareketler().size(), 3);
        QCOMPARE(o.hareketler().at(2), QStringLiteral("?????|Tanımsız Kart|1|2"));
        QCOMPARE(terminal.takeActivity(3), (QStringList{"sound 2", "clear", "line 1 0 \"  İzin verilmedi\""}));
        // A terminal that shows its own text (flag 1) gets none.
        terminal.setScreenFlag(1);
        QVERIFY(terminal.swipe(QStringLiteral("-1")));
        QTRY_COMPARE(o.hareketler().size(), 4);
        QTest::qWait(200);
        QCOMPARE(terminal.takeActivity(1), QStringList{"sound 2"});
        w.baglantikes();
        QCOMPARE(terminal.takeActivity(1), QStringList{"disconnected"});
    }

    // Where the site has set a key the window links by version 2: each numbered pass is
    // judged once, recorded with its number, and acknowledged. A pass swiped while no host
    // was linked met a closed door: it is recorded as a door that did not open, and the
    // terminal hears nothing of it; a pass after the link opens the door.
    void keyedTerminal()
    {
        TerminalThread terminal("kapı anahtarı");
        KapiOrtami o(*m_db);
        auto d = o.baslat(QStringLiteral("00500"), QStringLiteral("cihazmodel=0\n[terminal]\nkey1=kapı anahtarı\n"));
        QVERIFY(d);
        o.kapi(1, QStringLiteral("Giriş"), terminal.port());
        d->cihaztable()->refresh();
        QVERIFY(terminal.swipe(QStringLiteral("500"))); // kept until a host with the key links
        Tkapiayarform w(*d, o.clock());
        QTRY_COMPARE(o.hareketler(), QStringList{"00500|Ali Kaya|1|2"});
        QTRY_COMPARE(terminal.pending(), 0);
        QCOMPARE(o.s().select(QStringLiteral("select durummesaj from hareketler")).value(0, 0).toInt(), 12);
        QCOMPARE(o.s()
                     .select(QStringLiteral("select concat(giris_izin, '/', mesaj) from personel_giriscikis"))
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("0/12"));
        QTest::qWait(200);
        QCOMPARE(terminal.takeActivity(3), (QStringList{"connected", "authenticated", "subscribe 32767"}));

        QVERIFY(terminal.swipe(QStringLiteral("500")));
        QTRY_COMPARE(o.hareketler(), (QStringList{"00500|Ali Kaya|1|2", "00500|Ali Kaya|1|1"}));
        QTRY_COMPARE(terminal.pending(), 0);
        QCOMPARE(terminal.takeActivity(1).value(0), QStringLiteral("door-open 30"));
        const SqlRows numaralar = o.s().select(
            QStringLiteral("select concat(cihazno, '/', gecisno) from terminal_gecisleri order by gecisno"));
        QCOMPARE(numaralar.size(), 2);
        QCOMPARE(numaralar.value(0, 0).toString(), QStringLiteral("1/1"));
        QCOMPARE(numaralar.value(1, 0).toString(), QStringLiteral("1/2"));
        w.baglantikes();
    }

    // An exit the terminal kept from before the link stays recorded, silently, but charges no
    // more than if it had never come: it makes up no visit, and it ends a visit no later than
    // the system would have ended it open (entry plus `ekcikissaat`, 20 minutes). The clock
    // says 11:30.
    void keptExit_data()
    {
        QTest::addColumn<QString>("giris");
        QTest::addColumn<QString>("kayit"); // entry, exit, giris_izin, ellecikis, mesaj
        QTest::newRow("exit without entry") << QString() << "11:10:00/11:30:00/0/1/12";
        QTest::newRow("entry long before") << "10:30:00"
                                           << "10:30:00/10:50:00/1/1/7";
        QTest::newRow("entry just before") << "11:25:00"
                                           << "11:25:00/11:30:00/1/0/7";
    }
    void keptExit()
    {
        QFETCH(QString, giris);
        QFETCH(QString, kayit);
        TerminalThread cikis("kapı anahtarı");
        KapiOrtami o(*m_db);
        auto d = o.baslat(QStringLiteral("00500"), QStringLiteral("cihazmodel=0\n[terminal]\nkey=kapı anahtarı\n"));
        QVERIFY(d);
        o.kapi(2, QStringLiteral("Çıkış"), cikis.port());
        if (!giris.isEmpty())
            o.s().exec(QStringLiteral("insert into personel_giriscikis (personel_id, kartno, tarih, giris_saat, "
                                      "cikis_saat, giris_izin, cihaz, kapi, cikisvarmi, ellegiris, ellecikis, mesaj) "
                                      "values (1, '00500', '2009-06-05', '%1', '00:00:00', 1, '', 1, 0, 0, 0, 7)")
                           .arg(giris));
        d->cihaztable()->refresh();
        QVERIFY(cikis.swipe(QStringLiteral("500")));
        Tkapiayarform w(*d, o.clock());
        QTRY_COMPARE(o.hareketler(), QStringList{"00500|Ali Kaya|2|3"});
        QTRY_COMPARE(cikis.pending(), 0);
        const SqlRows kayitlar = o.s().select(QStringLiteral(
            "select concat_ws('/', giris_saat, cikis_saat, giris_izin, ellecikis, mesaj) from personel_giriscikis"));
        QCOMPARE(kayitlar.size(), 1);
        QCOMPARE(kayitlar.value(0, 0).toString(), kayit);
        QTest::qWait(200);
        QCOMPARE(cikis.takeActivity(3), (QStringList{"connected", "authenticated", "subscribe 32767"}));
        w.baglantikes();
    }

    // A numbered pass the database does not take stays with the terminal, unacknowledged,
    // and is recorded once when a later link brings it again.
    void numberedPassTheDatabaseRefuses()
    {
        TerminalThread terminal("kapı anahtarı");
        KapiOrtami o(*m_db);
        auto d = o.baslat(QStringLiteral("00500"), QStringLiteral("cihazmodel=0\n[terminal]\nkey1=kapı anahtarı\n"));
        QVERIFY(d);
        o.kapi(1, QStringLiteral("Giriş"), terminal.port(),
               {QStringLiteral("create trigger reddet before insert on hareketler for each row "
                               "signal sqlstate '45000' set message_text = 'reddedildi'")});
        d->cihaztable()->refresh();
        {
            Tkapiayarform w(*d, o.clock());
            QTRY_VERIFY(terminal.activity().contains(QStringLiteral("subscribe 32767")));
            QVERIFY(terminal.swipe(QStringLiteral("500")));
            QTest::qWait(1000);
            QCOMPARE(terminal.pending(), 1);
            QCOMPARE(o.hareketler(), QStringList{});
            w.baglantikes();
        }
        o.s().exec(QStringLiteral("drop trigger reddet"));
        // Its door stayed shut: it comes again as a kept pass, recorded as a door that did not open.
        Tkapiayarform w(*d, o.clock());
        QTRY_COMPARE(o.hareketler(), QStringList{"00500|Ali Kaya|1|2"});
        QTRY_COMPARE(terminal.pending(), 0);
        w.baglantikes();
    }

    // An allowed entry whose door does not open is taken back: refused with the reason
    // 12, and its entry record without permission, so that no visit is counted or charged.
    void doorThatDoesNotOpen()
    {
        TerminalThread terminal;
        terminal.setDoorJammed(true);
        KapiOrtami o(*m_db);
        auto d = o.baslat(QStringLiteral("00500"), QStringLiteral("cihazmodel=0\n"));
        QVERIFY(d);
        o.kapi(1, QStringLiteral("Giriş"), terminal.port());
        d->cihaztable()->refresh();
        Tkapiayarform w(*d, o.clock());
        QCOMPARE(terminal.takeActivity(2), (QStringList{"connected", "subscribe 32767"}));
        QVERIFY(terminal.swipe(QStringLiteral("500")));
        QTRY_COMPARE(o.hareketler(), QStringList{"00500|Ali Kaya|1|2"});
        QCOMPARE(terminal.takeActivity(4),
                 (QStringList{"door-not-opened 30", "sound 2", "clear", "line 1 0 \"  İzin verilmedi\""}));
        const SqlRows kayit
            = o.s().select(QStringLiteral("select concat(giris_izin, '/', mesaj) from personel_giriscikis"));
        QCOMPARE(kayit.size(), 1);
        QCOMPARE(kayit.value(0, 0).toString(), QStringLiteral("0/12"));
        QCOMPARE(o.s().select(QStringLiteral("select durummesaj from hareketler")).value(0, 0).toInt(), 12);
        w.baglantikes();
    }
};

QTEST_MAIN(TestKapiayarform)
#include "tst_kapiayarform.moc"
