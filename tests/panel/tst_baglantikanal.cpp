/*
 * Runs a TBaglantiKanal worker thread against a SahteCihaz that records each call, with an Alici
 * standing in for the panel. Each Calisan sets up the fake terminal, the receiver and the worker,
 * points the receiver at the worker and starts it, and its destructor requests termination and
 * waits for the end. The worker wakes the receiver through a callback; on the test thread the
 * receiver then takes a pending report with raporuAl and confirms it with raporIslendi, unless
 * told not to answer. Cases compare the recorded call strings and the reports with the connection
 * settings, the probe value and the connect result.
 */
#include "baglantikanal.h"
#include "sahtecihaz.h"
#include "wakeup.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kSure = 200; // ms between probes here
constexpr int kAdim = 50;

} // namespace

// Stands where the panel stands for a worker: woken by it, stores its reports (or,
// told so, leaves them unanswered).
class Alici : public QObject
{
public:
    // The worker calls this from its own thread; it only signals the Wakeup, and the report is
    // handled in the watch below on the receiver's thread.
    std::function<void()> uyandir()
    {
        return [this] {
            wakeup.signal();
        };
    }

    Wakeup wakeup;
    // Counts every wake, but takes a report only while answering is on and a worker is set.
    const std::unique_ptr<QSocketNotifier> watch = wakeup.watch([this] {
        ++uyanmalar;
        if (!cevapla || !kanal)
            return;
        // An empty optional means nothing is waiting; a report is confirmed only after it is
        // stored.
        if (const std::optional<bool> r = kanal->raporuAl()) {
            raporlar << *r;
            kanal->raporIslendi();
        }
    });
    TBaglantiKanal *kanal = nullptr;
    // Set to false to leave a report unconfirmed, as in sonlandirmaRaporBeklerken.
    bool cevapla = true;
    QList<bool> raporlar;
    int uyanmalar = 0;
};

class tst_BaglantiKanal : public QObject
{
    Q_OBJECT

private:
    // The fake terminal, receiver and closed mark are declared before the worker that points at
    // them, so they outlive it.
    struct Calisan
    {
        SahteCihaz cihaz;
        Alici alici;
        std::atomic<bool> kapandi{false};
        std::unique_ptr<TBaglantiKanal> kanal;

        explicit Calisan(const CihazBaglantisi &b, bool genis = true, bool baglanir = true)
        {
            // Set before start, so the first connect already returns this value.
            cihaz.baglanir = baglanir;
            kanal = std::make_unique<TBaglantiKanal>(&cihaz, b, 0, genis, &kapandi, alici.uyandir());
            kanal->setKontrolSuresi(kSure, kAdim);
            alici.kanal = kanal.get();
            kanal->start();
        }
        // Requests termination and then waits, so no worker thread outlives the objects it uses.
        ~Calisan()
        {
            kanal->sonlandir();
            kanal->sonunuBekle();
        }
    };

    static CihazBaglantisi ag(bool aktif = true)
    {
        CihazBaglantisi b;
        b.cihazno = 5;
        b.baglantitipi = 1;
        b.ipAdres = QStringLiteral("10.0.0.5");
        b.ipPort = 4370;
        b.makineNo = 9;
        b.aktif = aktif;
        return b;
    }

private Q_SLOTS:
    // The first cycle of a worker: which link it opens and what it reports.
    void ilkDongu_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("aktif");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("genis");
        QTest::addColumn<bool>("baglanir");
        QTest::addColumn<QStringList>("cagrilar");
        QTest::addColumn<bool>("rapor");

        // A network link subscribes with machine number 1, while a serial link uses makineNo 9
        // (see the serial rows).
        const QString sub1 = QStringLiteral("SubscribeEvents 1 32767");
        QTest::newRow("ag") << 1 << true << 5 << true << true
                            << QStringList{QStringLiteral("ConnectNetwork 10.0.0.5 4370"), sub1} << true;
        // Type 2 is serial on port 2, machine 9; baud code 3 gives 38400.
        QTest::newRow("seri") << 2 << true << 3 << true << true
                              << QStringList{QStringLiteral("ConnectSerial 2 9 38400"),
                                             QStringLiteral("SubscribeEvents 9 32767")}
                              << true;
        // Type 3 also opens a serial link; code 1 gives 9600.
        QTest::newRow("tip 3 seri sayılır")
            << 3 << true << 1 << true << true
            << QStringList{QStringLiteral("ConnectSerial 2 9 9600"), QStringLiteral("SubscribeEvents 9 32767")} << true;
        // Codes 0 and 6 both give speed 0. genis is false here, so there is no subscription.
        QTest::newRow("baud kodu 0") << 2 << true << 0 << false << true
                                     << QStringList{QStringLiteral("ConnectSerial 2 9 0")} << true;
        QTest::newRow("baud kodu 6") << 2 << true << 6 << false << true
                                     << QStringList{QStringLiteral("ConnectSerial 2 9 0")} << true;
        QTest::newRow("eski sürüm abone olmaz")
            << 1 << true << 5 << false << true << QStringList{QStringLiteral("ConnectNetwork 10.0.0.5 4370")} << true;
        // A failed connect is reported as false and is followed by no subscription.
        QTest::newRow("bağlanamaz") << 1 << true << 5 << true << false
                                    << QStringList{QStringLiteral("ConnectNetwork 10.0.0.5 4370")} << false;
        // An inactive terminal is never connected; its first report is false.
        QTest::newRow("aktif değil") << 1 << false << 5 << true << true << QStringList{} << false;
    }
    void ilkDongu()
    {
        QFETCH(int, tip);
        QFETCH(bool, aktif);
        QFETCH(int, baud);
        QFETCH(bool, genis);
        QFETCH(bool, baglanir);
        QFETCH(QStringList, cagrilar);
        QFETCH(bool, rapor);

        CihazBaglantisi b = ag(aktif);
        b.baglantitipi = quint8(tip);
        b.baudKodu = baud;
        b.portNo = 2;
        auto c = std::make_unique<Calisan>(b, genis, baglanir);
        SahteCihaz *cihaz = &c->cihaz;
        QTRY_COMPARE(c->alici.raporlar.size(), 1);
        QCOMPARE(c->alici.raporlar.first(), rapor);
        // Only the first calls are compared, because later cycles add probe calls.
        QCOMPARE(cihaz->cagrilar().mid(0, cagrilar.size()), cagrilar);
        if (!aktif) {
            // Never connected, however many cycles pass.
            QTest::qWait(3 * kSure);
            QVERIFY(cihaz->cagrilar().isEmpty());
            QCOMPARE(c->alici.raporlar.size(), 1);
        }
    }

    // A lost link is opened again in the cycle that finds it lost; a change is
    // reported only when the new state differs from the last reported one.
    void kayipBaglanti()
    {
        Calisan c(ag());
        QTRY_COMPARE(c.alici.raporlar, QList<bool>{true});
        // Clears the recorded calls, so the check below sees only calls after this point.
        c.cihaz.al();

        // Probe value 0 marks the link as lost; the reconnect succeeds, and the state stays true,
        // so nothing new is reported.
        c.cihaz.yoklama = 0; // lost, and opened again at once
        QTRY_VERIFY(c.cihaz.cagrilar().contains(QStringLiteral("ConnectNetwork 10.0.0.5 4370")));
        c.cihaz.yoklama = 1;
        QTest::qWait(2 * kSure);
        QCOMPARE(c.alici.raporlar, QList<bool>{true});

        // Now the reconnect fails, so false is reported; once connecting works again, true
        // follows.
        c.cihaz.baglanir = false;
        c.cihaz.yoklama = 0;
        QTRY_COMPARE(c.alici.raporlar, (QList<bool>{true, false}));
        c.cihaz.baglanir = true;
        c.cihaz.yoklama = 1;
        QTRY_COMPARE(c.alici.raporlar, (QList<bool>{true, false, true}));
    }

    // Stopping ends the session of an open link, sets the closed mark and wakes the
    // receiver; a link that is down gets no EndSession.
    void durdurma_data()
    {
        QTest::addColumn<bool>("baglanir");
        QTest::newRow("bağlı") << true;
        QTest::newRow("bağlı değil") << false;
    }
    void durdurma()
    {
        QFETCH(bool, baglanir);
        Calisan c(ag(), true, baglanir);
        QTRY_COMPARE(c.alici.raporlar.size(), 1);
        // The wake count before stopping, so the check below proves the stop itself woke the
        // receiver.
        const int uyanmalar = c.alici.uyanmalar;
        c.kanal->durdur();
        QTRY_VERIFY(c.kanal->bitti());
        QVERIFY(c.kapandi);
        QTRY_VERIFY(c.alici.uyanmalar > uyanmalar);
        QCOMPARE(c.cihaz.cagrilar().contains(QStringLiteral("EndSession 1")), baglanir);
    }

    // A worker whose report is not taken (the UI thread is busy ending workers) ends
    // at once on termination: no deadlock, no session end, no closed mark.
    void sonlandirmaRaporBeklerken()
    {
        Calisan c(ag());
        c.alici.cevapla = false;
        QTRY_VERIFY(c.cihaz.cagrilar().contains(QStringLiteral("SubscribeEvents 1 32767")));
        // One more cycle with the first report still unconfirmed.
        QTest::qWait(kSure);
        QVERIFY(!c.kanal->bitti());
        c.kanal->sonlandir();
        // Termination must end the worker within 1 s even though its report was never taken.
        QTRY_VERIFY_WITH_TIMEOUT(c.kanal->bitti(), 1000);
        QVERIFY(!c.kapandi);
        QVERIFY(!c.cihaz.cagrilar().contains(QStringLiteral("EndSession 1")));
    }

    // The stop request cuts the wait between probes short.
    void durdurmaBeklemeyiKeser()
    {
        CihazBaglantisi b = ag();
        SahteCihaz cihaz;
        Alici alici;
        std::atomic<bool> kapandi{false};
        TBaglantiKanal kanal(&cihaz, b, 0, true, &kapandi, alici.uyandir());
        // The product's period; stopping must end the worker well before one full 10 s wait.
        kanal.setKontrolSuresi(TBaglantiKanal::kKontrolSuresi); // the product's 10 s
        alici.kanal = &kanal;
        kanal.start();
        QTRY_COMPARE(alici.raporlar.size(), 1);
        QElapsedTimer t;
        t.start();
        kanal.durdur();
        kanal.sonunuBekle();
        // 1500 ms against the 10 s period shows the wait between probes was cut short.
        QVERIFY(t.elapsed() < 1500);
    }

    void baudRate_data()
    {
        QTest::addColumn<int>("kod");
        QTest::addColumn<int>("hiz");
        // Codes 1 to 5 map to fixed speeds; 0, 6 and -1 fall outside and give 0.
        const QList<QPair<int, int>> tablo
            = {{0, 0}, {1, 9600}, {2, 19200}, {3, 38400}, {4, 57600}, {5, 115200}, {6, 0}, {-1, 0}};
        for (const auto &[kod, hiz] : tablo)
            QTest::addRow("%d", kod) << kod << hiz;
    }
    void baudRate()
    {
        QFETCH(int, kod);
        QFETCH(int, hiz);
        QCOMPARE(CihazBaglantisi::baudRate(kod), hiz);
    }
};

QTEST_GUILESS_MAIN(tst_BaglantiKanal)
#include "tst_baglantikanal.moc"
