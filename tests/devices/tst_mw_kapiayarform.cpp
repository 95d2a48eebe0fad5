#include "kapiortami.h"
#include "messages.h"
#include "mw_kapiayarform.h"
#include "mwlinesimulator.h"

#include <QtTest>

// The MW door window on a simulated line, through a pseudo-terminal: the active
// terminals are polled, a card in an answer is judged and the verdict written back,
// and a terminal that stays silent is put aside.
class TestMwKapiayarform : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MwLineSimulator> m_line;
    QStringList m_output;

private slots:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    void init()
    {
        m_line = std::make_unique<MwLineSimulator>();
        QVERIFY(m_line->open());
        m_output.clear();
        connect(m_line.get(), &MwLineSimulator::output, this, [this](const QString &l) { m_output << l; });
    }

    void cardJudgedAndAnswered()
    {
        KapiOrtami o(*m_db);
        auto d
            = o.baslat(QStringLiteral("0000000500"), QStringLiteral("cihazmodel=2\ncomport=%1\n").arg(m_line->path()));
        QVERIFY(d);
        o.s().execAll({QStringLiteral("insert into cihazlar (cihazno, cihazadi, aktif) values (7, 'Giriş', 1), "
                                      "(42, 'Sessiz', 1), (9, 'Kapalı', 0)"),
                       QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values "
                                      "(1, 'WC 1', 7, 8)")});
        d->cihaztable()->refresh();
        m_line->addTerminal(7);
        m_line->addTerminal(42);
        m_line->command(QStringLiteral("silent 42"));
        Tmw_kapiayarform w(*d, o.clock());
        QVERIFY(w.portAcik());
        w.baslat();
        QCOMPARE(w.yoklama().entries().size(), 2);

        m_line->command(QStringLiteral("card 7 500"));
        QTRY_VERIFY(m_output.contains(QStringLiteral("verdict 007 000001f4 Y")));
        QCOMPARE(o.hareketler(), QStringList{"0000000500|Ali Kaya|7|1"});
        QVERIFY(!m_output.contains(QStringLiteral("poll 009")));

        // Three misses of the silent terminal put it aside. The expiry after the card
        // counts as a miss of terminal 7; its answers without a card leave it there.
        QTRY_VERIFY_WITH_TIMEOUT(w.yoklama().entries().at(1).misses == 50, 10000);
        QCOMPARE(w.yoklama().entries().at(0).misses, 1);
    }
};

QTEST_MAIN(TestMwKapiayarform)
#include "tst_mw_kapiayarform.moc"
