#include "panelortami.h"
#include "simulatedterminal.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

// `sorvanipanel --service` and terminals that number their passes and keep each until the
// panel acknowledges it. The panel is another process, so the simulated terminal runs on this
// test's own thread.
class tst_GecisOnayi : public QObject
{
    Q_OBJECT

    TestDatabase m_db;

    static constexpr const char *kAnahtar = "kapıların anahtarı";

    static QString ad() { return QStringLiteral("onay-testi-%1").arg(QCoreApplication::applicationPid()); }

    static bool satirBekle(QProcess &p, QByteArray &cikti, const QByteArray &aranan, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!cikti.contains(aranan) && t.elapsed() < ms) {
            QTest::qWait(20);
            cikti += p.readAllStandardOutput();
        }
        return cikti.contains(aranan);
    }

    static void baslat(QProcess &p)
    {
        p.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), ad()});
        QVERIFY(p.waitForStarted());
    }

    static void bitir(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(p.processId()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 15000);
    }

    int sayi(const QString &sql) { return m_db.session().select(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    // 1,000 passes swiped while the panel is killed (SIGKILL, in the middle of its work) and
    // started again: every one is recorded exactly once, and none is left at the terminal.
    // Until the kill the panel's acknowledgements are lost on the way, so that every pass it
    // recorded comes again after the restart, which must drop them. The passes swiped while
    // the panel was down met a closed door: their entries are recorded as doors that did not
    // open, so no visit is counted for them.
    void olduruleneGecisKaybolmaz()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        // Distinct cards of the group, so that each pass's record can be counted and is an
        // allowed entry when its door opens.
        constexpr int Gecisler = 1000;
        QStringList kartlar;
        for (int i = 0; i < Gecisler; ++i)
            kartlar << QStringLiteral("(%1, '%2', 'Kişi', '%1', 1)").arg(i + 2).arg(10000 + i);
        m_db.session().exec(QStringLiteral("insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values ")
                            + kartlar.join(u','));
        o.ayarlariYaz(QStringLiteral("[ayarlar]\ntetiksuresi=7\n[terminal]\nkey=%1").arg(QString::fromUtf8(kAnahtar)));
        SimulatedTerminal terminal;
        terminal.setKey(QByteArray(kAnahtar));
        QVERIFY(terminal.start());
        o.cihazEkle(1, terminal.port());

        QProcess panel;
        baslat(panel);
        QByteArray cikti;
        QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=1 \"Bağlantı Kuruldu\"\n"), cikti.constData());

        int cekilen = 0;
        const auto cek = [&](int kadar) {
            while (cekilen < kadar) {
                QVERIFY(terminal.swipe(QString::number(10000 + cekilen)));
                ++cekilen;
                if (cekilen % 20 == 0)
                    QTest::qWait(5); // a burst at a time, as people come
            }
        };
        terminal.setAcknowledgementsLost(true);
        cek(300);
        // Killed while it works through the burst: some passes recorded and not yet
        // acknowledged, one perhaps half written.
        QTRY_VERIFY_WITH_TIMEOUT(sayi(QStringLiteral("select count(*) from hareketler")) > 100, 20000);
        ::kill(pid_t(panel.processId()), SIGKILL);
        QVERIFY(panel.waitForFinished(5000));
        QCOMPARE(panel.exitStatus(), QProcess::CrashExit);
        const int oncekiler = sayi(QStringLiteral("select count(*) from hareketler"));
        QVERIFY(oncekiler < Gecisler);
        QVERIFY(terminal.pending() >= oncekiler);
        terminal.setAcknowledgementsLost(false);
        const int izinliOnceki = sayi(QStringLiteral("select count(*) from hareketler where gecisdurum=1"));
        // What the doors hear from now on: nothing for a kept pass, one sound at most for a new one.
        int sesler = 0;
        connect(&terminal, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) {
            if (ne.startsWith(QStringLiteral("sound ")))
                ++sesler;
        });

        cek(600); // nobody linked: the terminal keeps them
        QProcess yeniden;
        baslat(yeniden);
        cikti.clear();
        QVERIFY2(satirBekle(yeniden, cikti, "durum cihaz=1 durum=1 "), cikti.constData());
        cek(Gecisler);

        QTRY_VERIFY_WITH_TIMEOUT(terminal.pending() == 0, 120000);
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler")), Gecisler);
        QCOMPARE(sayi(QStringLiteral("select count(distinct kartno) from hareketler")), Gecisler);
        QCOMPARE(sayi(QStringLiteral("select count(*) from terminal_gecisleri where cihazno=1")), Gecisler);
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler where kartno between '10300' and '10599' and "
                                     "gecisdurum=2 and durummesaj=12")),
                 300);
        QCOMPARE(sayi(QStringLiteral("select count(*) from personel_giriscikis where kartno between '10300' and "
                                     "'10599' and giris_izin=0 and mesaj=12")),
                 300);
        // No kept pass was let in or heard at its door; those after the link were allowed, or
        // refused at their deadline while the panel worked through the kept ones and then
        // recorded the same way. One allowed before the kill whose verdict came after the
        // terminal's deadline (a loaded machine) is taken back as a door that did not open.
        const int izinliSonra
            = sayi(QStringLiteral("select count(*) from hareketler where gecisdurum=1 and kartno < '10600'"));
        QVERIFY2(izinliSonra <= izinliOnceki, qPrintable(QStringLiteral("%1 > %2").arg(izinliSonra).arg(izinliOnceki)));
        QVERIFY2(sesler <= Gecisler - 600, qPrintable(QString::number(sesler)));
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler where kartno >= '10600' and (gecisdurum=1 or "
                                     "(gecisdurum=2 and durummesaj=12))")),
                 400);
        bitir(yeniden);
    }

    // Who may link: a terminal with the site's key; without a key on either side the link is
    // of version 1 and shown as unprotected, with one warning in "Log.ini"; a terminal that
    // does not prove the site's key (an impostor on its address) is not linked and gets no
    // pass judged.
    void kimBaglanir_data()
    {
        QTest::addColumn<QByteArray>("terminalAnahtari");
        QTest::addColumn<QString>("ayar");
        QTest::addColumn<QByteArray>("durum");
        QTest::newRow("anahtar") << QByteArray(kAnahtar) << QStringLiteral("key=x\nkey1=%1")
                                 << QByteArray("durum=1 \"Bağlantı Kuruldu\"");
        QTest::newRow("anahtarsız") << QByteArray() << QString()
                                    << QByteArray("durum=1 \"Bağlantı Kuruldu (korumasız)\"");
        QTest::newRow("sahte cihaz") << QByteArray() << QStringLiteral("key=%1") << QByteArray("durum=2 ");
        QTest::newRow("başka anahtar") << QByteArray("tahmin") << QStringLiteral("key=%1") << QByteArray("durum=2 ");
    }
    void kimBaglanir()
    {
        QFETCH(QByteArray, terminalAnahtari);
        QFETCH(QString, ayar);
        QFETCH(QByteArray, durum);
        PanelOrtami o(m_db);
        o.kurallar();
        if (ayar.contains(u'%'))
            ayar = ayar.arg(QString::fromUtf8(kAnahtar));
        o.ayarlariYaz(QStringLiteral("[ayarlar]\ntetiksuresi=7\n[terminal]\n") + ayar);
        QFile::remove(o.db.folder() + QStringLiteral("Log.ini"));
        SimulatedTerminal terminal;
        terminal.setKey(terminalAnahtari);
        QVERIFY(terminal.start());
        QStringList etkinlik;
        connect(&terminal, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) { etkinlik << ne; });
        o.cihazEkle(1, terminal.port());

        QProcess panel;
        baslat(panel);
        QByteArray cikti;
        QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 " + durum), cikti.constData());
        const bool bagli = durum.startsWith("durum=1");
        if (bagli)
            QTRY_VERIFY(etkinlik.contains(QStringLiteral("subscribe 32767")));
        terminal.swipe(QStringLiteral("504"));
        QTest::qWait(bagli ? 0 : 1000);
        QCOMPARE(satirBekle(panel, cikti, "karar cihaz=1 izin=1", bagli ? 10000 : 0), bagli);
        // The door command follows the verdict through the terminal's command queue.
        if (bagli)
            QTRY_VERIFY(etkinlik.contains(QStringLiteral("door-open 7")));
        else
            QVERIFY(!etkinlik.contains(QStringLiteral("door-open 7")));

        if (terminalAnahtari.isEmpty() && bagli) {
            // Dropped and linked again: still one warning.
            terminal.setDown(true);
            QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=2 ", 30000), cikti.constData());
            terminal.setDown(false);
            cikti.clear();
            QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=1 ", 30000), cikti.constData());
        }
        bitir(panel);
        QFile log(o.db.folder() + QStringLiteral("Log.ini"));
        const QString uyarilar = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        QCOMPARE(uyarilar.count(QStringLiteral("korumasız bağlanır")), terminalAnahtari.isEmpty() && bagli ? 1 : 0);
        QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler")), bagli ? 1 : 0);
    }

    // A pass swiped while no panel was linked met a closed door, long ago perhaps: it is
    // recorded once, as a door that did not open, the terminal hears nothing of it, and it is
    // acknowledged. A pass after the link opens the door as before.
    void saklananGecisKapiAcmaz()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        o.ayarlariYaz(QStringLiteral("[ayarlar]\ntetiksuresi=7\n[terminal]\nkey=%1").arg(QString::fromUtf8(kAnahtar)));
        SimulatedTerminal terminal;
        terminal.setKey(QByteArray(kAnahtar));
        QVERIFY(terminal.start());
        QStringList etkinlik;
        connect(&terminal, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) { etkinlik << ne; });
        o.cihazEkle(1, terminal.port());
        QVERIFY(terminal.swipe(QStringLiteral("504")));

        QProcess panel;
        baslat(panel);
        QByteArray cikti;
        QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=1 "), cikti.constData());
        QTRY_COMPARE_WITH_TIMEOUT(terminal.pending(), 0, 10000);
        const auto satirlar = [&](const QString &sql) {
            QStringList out;
            const SqlRows r = m_db.session().select(sql);
            for (int i = 0; i < r.size(); ++i)
                out << r.value(i, 0).toString();
            return out;
        };
        QCOMPARE(satirlar(QStringLiteral("select concat(kartno, '/', gecisdurum, '/', durummesaj) from hareketler")),
                 QStringList{"00504/2/12"});
        QCOMPARE(satirlar(QStringLiteral("select concat(giris_izin, '/', mesaj) from personel_giriscikis")),
                 QStringList{"0/12"});
        QCOMPARE(satirlar(QStringLiteral("select concat(cihazno, '/', gecisno) from terminal_gecisleri")),
                 QStringList{"1/1"});
        QTest::qWait(300);
        cikti += panel.readAllStandardOutput();
        QVERIFY2(!cikti.contains("karar "), cikti.constData());
        const auto kapiyaGiden = [&] {
            QStringList l;
            for (const QString &ne : std::as_const(etkinlik)) {
                if (ne.startsWith(QStringLiteral("door")) || ne.startsWith(QStringLiteral("sound"))
                    || ne.startsWith(QStringLiteral("line")) || ne == QStringLiteral("clear"))
                    l << ne;
            }
            return l;
        };
        QCOMPARE(kapiyaGiden(), QStringList());

        QVERIFY(terminal.swipe(QStringLiteral("504")));
        QVERIFY2(satirBekle(panel, cikti, "karar cihaz=1 izin=1"), cikti.constData());
        QTRY_VERIFY(kapiyaGiden().contains(QStringLiteral("door-open 7")));
        QTRY_COMPARE(terminal.pending(), 0);
        QCOMPARE(satirlar(QStringLiteral("select concat(kartno, '/', gecisdurum) from hareketler order by id")),
                 (QStringList{"00504/2", "00504/1"}));
        bitir(panel);
    }

    // An allowed entry whose door does not open is taken back: refused with the reason 12,
    // its entry record without permission, so that no visit is counted or charged.
    void kapiAcilmazsaGirisGeriAlinir()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        o.ayarlariYaz(QStringLiteral("[ayarlar]\ntetiksuresi=7\n[terminal]\nkey=%1").arg(QString::fromUtf8(kAnahtar)));
        SimulatedTerminal terminal;
        terminal.setKey(QByteArray(kAnahtar));
        terminal.setDoorJammed(true);
        QVERIFY(terminal.start());
        QStringList etkinlik;
        connect(&terminal, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) { etkinlik << ne; });
        o.cihazEkle(1, terminal.port());

        QProcess panel;
        baslat(panel);
        QByteArray cikti;
        QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=1 "), cikti.constData());
        QVERIFY(terminal.swipe(QStringLiteral("504")));
        QVERIFY2(satirBekle(panel, cikti, "karar cihaz=1 izin=1"), cikti.constData());
        QTRY_VERIFY(etkinlik.contains(QStringLiteral("door-not-opened 7")));
        QTRY_COMPARE(m_db.session()
                         .select(QStringLiteral("select concat(gecisdurum, '/', durummesaj) from hareketler"))
                         .value(0, 0)
                         .toString(),
                     QStringLiteral("2/12"));
        QCOMPARE(m_db.session()
                     .select(QStringLiteral("select concat(giris_izin, '/', mesaj) from personel_giriscikis"))
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("0/12"));
        bitir(panel);
    }

    // A terminal whose numbering starts again (replaced, reset, a simulator restarted): the
    // panel has its numbers 1 to 4 recorded, and every pass after the restart is a new one
    // that its door answers. A pass sent again as it was (its acknowledgement lost) is dropped
    // once, named in "Log.ini" and in the service output.
    void yenidenNumaralananCihaz()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        o.ayarlariYaz(QStringLiteral("[ayarlar]\ntetiksuresi=7\n[terminal]\nkey=%1").arg(QString::fromUtf8(kAnahtar)));
        const QString logDosyasi = o.db.folder() + QStringLiteral("Log.ini");
        QFile::remove(logDosyasi);
        QProcess panel;
        QByteArray cikti;
        quint16 port = 0;
        {
            SimulatedTerminal eski;
            eski.setKey(QByteArray(kAnahtar));
            QVERIFY(eski.start());
            port = eski.port();
            o.cihazEkle(1, port);
            baslat(panel);
            QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=1 "), cikti.constData());
            for (int i = 0; i < 3; ++i)
                QVERIFY(eski.swipe(QStringLiteral("504")));
            QTRY_COMPARE_WITH_TIMEOUT(sayi(QStringLiteral("select count(*) from hareketler")), 3, 10000);
            QTRY_COMPARE(eski.pending(), 0);
            // The fourth is recorded, its acknowledgement lost: it comes again on the next link.
            eski.setAcknowledgementsLost(true);
            QVERIFY(eski.swipe(QStringLiteral("504")));
            QTRY_COMPARE_WITH_TIMEOUT(sayi(QStringLiteral("select count(*) from hareketler")), 4, 10000);
            eski.setAcknowledgementsLost(false);
            QCOMPARE(eski.pending(), 1);
            eski.setDown(true);
            QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=2 ", 30000), cikti.constData());
            eski.setDown(false);
            QVERIFY2(satirBekle(panel, cikti, "tekrar cihaz=1 kart=\"00504\" gecisno=4\n", 30000), cikti.constData());
            QTRY_COMPARE(eski.pending(), 0);
            QCOMPARE(sayi(QStringLiteral("select count(*) from hareketler")), 4);
            cikti.clear();
        } // gone, and its numbering with it
        QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=2 ", 30000), cikti.constData());

        SimulatedTerminal yeni(port);
        yeni.setKey(QByteArray(kAnahtar));
        QVERIFY(yeni.start());
        int sesler = 0;
        connect(&yeni, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) {
            if (ne.startsWith(QStringLiteral("sound ")))
                ++sesler;
        });
        cikti.clear();
        QVERIFY2(satirBekle(panel, cikti, "durum cihaz=1 durum=1 ", 30000), cikti.constData());
        // Eleven swipes, numbered 1 to 11 again: each judged, with a verdict at its door.
        for (int i = 0; i < 11; ++i) {
            QVERIFY(yeni.swipe(QStringLiteral("504")));
            QTest::qWait(50);
        }
        QTRY_COMPARE_WITH_TIMEOUT(sayi(QStringLiteral("select count(*) from hareketler")), 15, 20000);
        QTRY_COMPARE(yeni.pending(), 0);
        QTRY_COMPARE(sesler, 11);
        cikti += panel.readAllStandardOutput();
        QCOMPARE(cikti.count("karar cihaz=1 "), 11);
        QVERIFY2(!cikti.contains("tekrar "), cikti.constData());
        QCOMPARE(sayi(QStringLiteral("select count(*) from terminal_gecisleri where cihazno=1")), 15);
        QCOMPARE(sayi(QStringLiteral("select count(*) from terminal_gecisleri where cihazno=1 and gecisno<=4")), 8);
        bitir(panel);
        QFile log(logDosyasi);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString metin = QString::fromUtf8(log.readAll());
        QCOMPARE(metin.count(QStringLiteral("Tekrar gönderilen geçiş")), 1);
        QVERIFY2(metin.contains(QStringLiteral("Cihaz=1\nKart=00504\nGecisNo=4\nOkuma=")), qPrintable(metin));
    }
};

QTEST_GUILESS_MAIN(tst_GecisOnayi)
#include "tst_gecisonayi.moc"
