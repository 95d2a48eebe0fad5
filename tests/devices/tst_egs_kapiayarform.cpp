/*
 * Drives the EGS door window against a simulated bus reached through a pseudo-terminal path, and
 * checks the lines the simulator reports and what reaches the database. One TestDatabase serves
 * every test, while init builds a fresh simulator and collects its output signal into m_output.
 * start hands KapiOrtami the card number used by the passes below and a settings text whose
 * comport is the simulator's path. Each test then builds the window over the returned data and
 * sets its tick interval to 1 so that sequences end within the test's time-outs.
 */
#include "egs_kapiayarform.h"
#include "egsbussimulator.h"
#include "kapiortami.h"
#include "messages.h"

#include <QtTest>

// The EGS door window on a simulated bus, through a pseudo-terminal: the addressing
// numbers the terminals that answer, the start sequence starts the bus, and a card
// read on the bus is judged and answered.
class TestEgsKapiayarform : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EgsBusSimulator> m_bus;
    QStringList m_output;

    // Returns null when setup fails, so every caller checks the result with QVERIFY before
    // building a window.
    std::unique_ptr<Tdatalar> start(KapiOrtami &o)
    {
        return o.baslat(QStringLiteral("0000000500"), QStringLiteral("cihazmodel=1\ncomport=%1\n").arg(m_bus->path()));
    }
    // Matches a whole output line anywhere in what was heard, ignoring order.
    bool heard(const QString &line) { return m_output.contains(line); }

private slots:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    void init()
    {
        m_bus = std::make_unique<EgsBusSimulator>();
        QVERIFY(m_bus->open());
        m_output.clear();
        // Connected before any window exists, so no simulator line of the test is lost.
        connect(m_bus.get(), &EgsBusSimulator::output, this, [this](const QString &l) { m_output << l; });
        // Drains messages left by an earlier test, so later takeShown checks see only this one's.
        Messages::takeShown();
    }

    void autoAddressing()
    {
        KapiOrtami o(*m_db);
        auto d = start(o);
        QVERIFY(d);
        // The old row 9 does not survive the Yes run: afterwards only the two answering terminals
        // remain.
        o.s().exec(QStringLiteral("insert into cihazlar (cihazno, cihazadi) values (9, 'Eski')"));
        // Both addresses answer the query and are numbered 1 and 2 in that order, which the assign
        // lines and rows below show.
        m_bus->setAddresses({0x21, 0x35});
        Tegs_kapiayarform w(*d, o.clock());
        w.setTikAraligi(1);

        // No: nothing changes.
        Messages::queueAnswer(QMessageBox::No);
        w.otoadresbutonClick();
        QVERIFY(!w.sira().running());
        QCOMPARE(o.s().select(QStringLiteral("select count(*) from cihazlar")).value(0, 0).toInt(), 1);

        Messages::queueAnswer(QMessageBox::Yes);
        w.otoadresbutonClick();
        // The run listens for about a thousand ticks before numbering, hence the long time-out.
        QTRY_VERIFY_WITH_TIMEOUT(!w.sira().running(), 20000);
        // The last address is assigned twice, and the bus start carries the terminal count, 2.
        QCOMPARE(m_output, (QStringList{"addressing-start", "addressing-query", "assign 21 1", "assign 35 2",
                                        "assign 35 2", "bus-start 2"}));
        const SqlRows rows
            = o.s().select(QStringLiteral("select cihazno, cihazadres, cihazadi from cihazlar order by cihazno"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.value(0, 1).toInt(), 0x21);
        QCOMPARE(rows.value(1, 2).toString(), QStringLiteral("Cihaz2"));
        QVERIFY(
            Messages::takeShown().contains(QStringLiteral("Otomatik Adresleme sonucunda 2 adet cihaz bulunmuştur. ")));
    }

    // A port that cannot be opened is said once; the program goes on without the bus.
    void portThatFails()
    {
        KapiOrtami o(*m_db);
        auto d = o.baslat(QStringLiteral("0000000500"), QStringLiteral("cihazmodel=1\ncomport=/nonexistent/tty\n"));
        QVERIFY(d);
        Tegs_kapiayarform w(*d, o.clock());
        w.setTikAraligi(1);
        w.baslat();
        QTRY_VERIFY(!w.sira().running());
        QCOMPARE(Messages::takeShown(),
                 QStringList{"Comportu kullanan başka bir program açık olabilir yada Sorvani.ini dosyasında yanlış "
                             "comport seçilmiş olabilir."});
    }

    void passAnswered()
    {
        KapiOrtami o(*m_db);
        auto d = start(o);
        QVERIFY(d);
        o.s().execAll({QStringLiteral("insert into cihazlar (cihazno, cihazadres, cihazadi) values (3, 33, 'Giriş')"),
                       QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values "
                                      "(1, 'WC 1', 3, 4)")});
        d->cihaztable()->refresh();
        Tegs_kapiayarform w(*d, o.clock());
        w.setTikAraligi(1);
        w.baslat();
        // Only one terminal row exists, so the bus starts with a count of 1.
        QTRY_VERIFY(heard(QStringLiteral("bus-start 1")));

        // The card read arrives in pieces behind some noise.
        m_bus->command(QStringLiteral("raw 77 03 00"));
        m_bus->command(QStringLiteral("card 3 500"));
        // Terminal 3 is the door's entry terminal, and verdict 1 is an allowed entry.
        QTRY_VERIFY(heard(QStringLiteral("verdict 3 1")));
        QCOMPARE(o.hareketler(), QStringList{"0000000500|Ali Kaya|3|1"});
        // An unknown card is refused.
        m_bus->command(QStringLiteral("card 3 501"));
        QTRY_VERIFY(heard(QStringLiteral("verdict 3 2")));
    }
};

QTEST_MAIN(TestEgsKapiayarform)
#include "tst_egs_kapiayarform.moc"
