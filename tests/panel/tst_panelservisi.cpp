#include "panelortami.h"
#include "simulatedterminal.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

// `sorvanipanel --service` as a server runs it. The panel is another process, so the
// simulated terminal runs on this test's own thread.
class tst_PanelServisi : public QObject
{
    Q_OBJECT

    TestDatabase m_db;

private:
    static QString ad() { return QStringLiteral("servis-testi-%1").arg(QCoreApplication::applicationPid()); }

    static bool satirBekle(QProcess &p, QByteArray &cikti, const QByteArray &aranan, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!cikti.contains(aranan) && t.elapsed() < ms) {
            QTest::qWait(20);
            cikti += p.readAllStandardOutput();
        }
        return cikti.contains(aranan);
    }

private Q_SLOTS:
    // It logs each state change and verdict, and ends on SIGTERM or SIGINT with the
    // closing sequence: every open link ends its session, the exit code is 0.
    void calisirVeKapanir_data()
    {
        QTest::addColumn<int>("sinyal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void calisirVeKapanir()
    {
        QFETCH(int, sinyal);
        PanelOrtami o(m_db);
        o.kurallar();
        SimulatedTerminal giris;
        QVERIFY(giris.start());
        QStringList etkinlik;
        connect(&giris, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) { etkinlik << ne; });
        o.cihazEkle(1, giris.port());
        o.cihazEkle(2, PanelOrtami::kapaliPort());

        QProcess p;
        p.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), ad()});
        QVERIFY(p.waitForStarted());
        QByteArray cikti;
        QVERIFY2(satirBekle(p, cikti, "durum cihaz=1 durum=1 \"Bağlantı Kuruldu (korumasız)\"\n"), cikti.constData());
        QVERIFY2(satirBekle(p, cikti, "durum cihaz=2 durum=2 \"Bağ. Kurulamadı\"\n"), cikti.constData());

        // A second panel of the same name does not start.
        QProcess ikinci;
        ikinci.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), ad()});
        QTRY_VERIFY_WITH_TIMEOUT(ikinci.state() == QProcess::NotRunning, 10000);
        QCOMPARE(ikinci.exitCode(), 1);
        QVERIFY(ikinci.readAllStandardError().contains("runs already"));

        QTRY_VERIFY(etkinlik.contains(QStringLiteral("subscribe 32767")));
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QVERIFY2(satirBekle(p, cikti, "karar cihaz=1 izin=1 kart=\"00504\" isim=\"Ali Veli\"\n"), cikti.constData());
        QTRY_VERIFY(etkinlik.contains(QStringLiteral("door-open 7")));

        ::kill(pid_t(p.processId()), sinyal);
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 15000);
        cikti += p.readAllStandardOutput();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(cikti.contains("kapaniyor SIG"), cikti.constData());
        QVERIFY2(cikti.contains(" bitti\n"), cikti.constData());
        QVERIFY(etkinlik.contains(QStringLiteral("end-session")));
    }

    // SIGTERM ends the service within seconds while a terminal that answers nothing
    // has a queue of verdicts waiting for it.
    void sigtermKuyrukla()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        SimulatedTerminal giris;
        QVERIFY(giris.start());
        QStringList etkinlik;
        connect(&giris, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) { etkinlik << ne; });
        o.cihazEkle(1, giris.port());

        QProcess p;
        p.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), ad()});
        QVERIFY(p.waitForStarted());
        QByteArray cikti;
        QVERIFY2(satirBekle(p, cikti, "durum cihaz=1 durum=1 "), cikti.constData());
        QTRY_VERIFY(etkinlik.contains(QStringLiteral("subscribe 32767")));
        giris.setBehaviour(SimulatedTerminal::Behaviour::Silent);
        for (int i = 0; i < 20; ++i)
            QVERIFY(giris.swipe(QStringLiteral("504")));
        QTRY_VERIFY_WITH_TIMEOUT((cikti += p.readAllStandardOutput()).count(" karar ") == 20, 10000);

        QElapsedTimer sure;
        sure.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 15000);
        QVERIFY2(sure.elapsed() < 5000, qPrintable(QString::number(sure.elapsed())));
        QCOMPARE(p.exitCode(), 0);
    }

    // Two panels on one database: only the first links the terminal and judges its
    // passes; the second says why in "Log.ini" and takes the terminal over once the
    // first has ended.
    void ikiPanel()
    {
        PanelOrtami o(m_db);
        o.kurallar();
        QFile::remove(o.db.folder() + QStringLiteral("Log.ini"));
        SimulatedTerminal giris;
        QVERIFY(giris.start());
        QStringList etkinlik;
        connect(&giris, &SimulatedTerminal::activity, this, [&](quint16, const QString &ne) { etkinlik << ne; });
        o.cihazEkle(1, giris.port());

        QProcess ilk;
        ilk.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), ad() + QStringLiteral("-1")});
        QVERIFY(ilk.waitForStarted());
        QByteArray ilkCikti;
        QVERIFY2(satirBekle(ilk, ilkCikti, "durum cihaz=1 durum=1 "), ilkCikti.constData());
        QProcess ikinci;
        ikinci.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), ad() + QStringLiteral("-2")});
        QVERIFY(ikinci.waitForStarted());
        QByteArray ikinciCikti;
        QVERIFY2(satirBekle(ikinci, ikinciCikti, "durum cihaz=1 durum=2 "), ikinciCikti.constData());
        // The owner's state stays as it stored it: the second panel resets no terminal
        // it does not hold.
        QCOMPARE(o.durum(1), 1);
        // The line comes out before the reason is written.
        const auto log = [&o] {
            QFile f(o.db.folder() + QStringLiteral("Log.ini"));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QTRY_VERIFY(log().contains(QStringLiteral("Cihaz No 1 (\"Kapı 1\") başka bir panelde bağlı")));

        QTRY_VERIFY(etkinlik.contains(QStringLiteral("subscribe 32767")));
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QVERIFY2(satirBekle(ilk, ilkCikti, "karar cihaz=1 izin=1"), ilkCikti.constData());
        QTest::qWait(500);
        ikinciCikti += ikinci.readAllStandardOutput();
        QVERIFY2(!ikinciCikti.contains("karar"), ikinciCikti.constData());
        QCOMPARE(etkinlik.count(QStringLiteral("connected")), 1);
        QCOMPARE(o.db.session().select(QStringLiteral("select id from hareketler")).size(), 1);

        ::kill(pid_t(ilk.processId()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(ilk.state() == QProcess::NotRunning, 15000);
        // The second asks again every check period (10 s in the program).
        QVERIFY2(satirBekle(ikinci, ikinciCikti, "durum cihaz=1 durum=1 ", 30000), ikinciCikti.constData());
        QTRY_COMPARE(etkinlik.count(QStringLiteral("connected")), 2);
        QVERIFY(giris.swipe(QStringLiteral("504")));
        QVERIFY2(satirBekle(ikinci, ikinciCikti, "karar cihaz=1 izin=1"), ikinciCikti.constData());

        ::kill(pid_t(ikinci.processId()), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(ikinci.state() == QProcess::NotRunning, 15000);
        QCOMPARE(ikinci.exitCode(), 0);
    }

    // A database that cannot be reached at start: a clear message and a non-zero exit.
    void veritabaniYok()
    {
        PanelOrtami o(m_db);
        ConnectionParams yanlis = o.db.params();
        yanlis.port = PanelOrtami::kapaliPort();
        o.db.writeSettings(yanlis, {}, QStringLiteral("Sorvani.ini"));
        QProcess p;
        p.start(QStringLiteral(PANEL_PROGRAM), {QStringLiteral("--service"), ad()});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY(p.exitCode() != 0);
        const QByteArray hata = p.readAllStandardError();
        QVERIFY2(hata.contains("the database cannot be reached"), hata.constData());
        QVERIFY2(hata.contains(QByteArray::number(yanlis.port)), hata.constData());
    }
};

QTEST_GUILESS_MAIN(tst_PanelServisi)
#include "tst_panelservisi.moc"
