/*
 * Checks the EGS frame codec, the byte framer and the sequencer without a port. frameOf and
 * bytesOf turn hex text into an eight-byte frame or raw bytes. RecordingBus plays the port: it
 * logs each reopen and each sent frame under the tick number that runTicks sets before every tick,
 * and returns the terminal table that the tests fill. The sequencer tests trace the ticks at which
 * addressing, number-assignment and bus-start frames go out, and how answers received between
 * ticks change the mode and counts.
 */
#include "egsprotocol.h"

#include <QtTest>

namespace {

// Reads the first eight space-separated pairs as hex and ignores any further ones; fewer than
// eight pairs fails in QStringList::at.
EgsFrame frameOf(const QString &text)
{
    EgsFrame f{};
    const QStringList pairs = text.split(u' ');
    for (int i = 0; i < 8; ++i)
        f[i] = quint8(pairs.at(i).toUInt(nullptr, 16));
    return f;
}

// Spaces are not accepted here, so callers remove them first.
QByteArray bytesOf(const QString &text)
{
    return QByteArray::fromHex(text.toLatin1());
}

// A bus that writes down what the sequencer does, at which tick, and holds the
// terminal table the addressing fills.
class RecordingBus : public EgsBus
{
public:
    bool reopen() override
    {
        log << QStringLiteral("%1 reopen").arg(tick);
        // Returning false makes the running sequence end with PortFailed, as portThatWillNotOpen
        // shows.
        return portOpens;
    }
    void send(const EgsFrame &frame) override { log << QStringLiteral("%1 %2").arg(tick).arg(egs::text(frame)); }
    // The sequencer reads this table when it assigns numbers, so the tests append a row for each
    // answer, as the window would.
    QList<Terminal> terminals() override { return rows; }

    // Set to tickCount()+1 before each tick, so every log line carries the number of the tick that
    // made it.
    int tick = 0;
    bool portOpens = true;
    QStringList log;
    QList<Terminal> rows;
};

// Runs ticks until the sequence ends (or `until`), numbering them as the sequencer does.
EgsSequencer::TickResult runTicks(EgsSequencer &seq, RecordingBus &bus, int until = 2000)
{
    EgsSequencer::TickResult r = EgsSequencer::TickResult::Going;
    while (r == EgsSequencer::TickResult::Going && seq.tickCount() < until) {
        bus.tick = seq.tickCount() + 1;
        r = seq.tick();
    }
    return r;
}

} // namespace

class TestEgsProtocol : public QObject
{
    Q_OBJECT
private slots:
    void outgoingFrames_data();
    void outgoingFrames();
    void passFrame();
    void framer_data();
    void framer();
    void autoAddressingTwoTerminals();
    void addressingWithoutEndFrame();
    void startSequence();
    void portThatWillNotOpen();
    void dsrStartsTheBusOnlyWhenIdle();
};

void TestEgsProtocol::outgoingFrames_data()
{
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("expected");
    QTest::newRow("addressing start") << egs::text(egs::addressingStart()) << "01 32 AA 01 FF FF FF 09";
    QTest::newRow("addressing query") << egs::text(egs::addressingQuery()) << "01 07 FF 01 FF FF FF 09";
    // The frame opens with the terminal's address, and its fourth byte carries the assigned
    // number.
    QTest::newRow("number 1 to address 21") << egs::text(egs::numberAssignment(0x21, 1)) << "21 19 84 01 19 19 19 09";
    // The third byte is the terminal count.
    QTest::newRow("bus of two") << egs::text(egs::busStart(2)) << "01 00 02 01 01 FF FF 09";
    // The verdicts for terminal 3: an allowed exit goes out as an allowed entry.
    QTest::newRow("entry allowed") << egs::text(*egs::verdict(3, 1)) << "03 01 02 01 01 FF FF 09";
    QTest::newRow("entry refused") << egs::text(*egs::verdict(3, 2)) << "03 02 02 01 01 FF FF 09";
    QTest::newRow("exit allowed") << egs::text(*egs::verdict(3, 3)) << "03 01 02 01 01 FF FF 09";
    QTest::newRow("exit refused") << egs::text(*egs::verdict(3, 4)) << "03 04 02 01 01 FF FF 09";
    QTest::newRow("no door") << egs::text(*egs::verdict(3, 5)) << "03 05 02 01 01 FF FF 09";
    // 255 is the largest terminal a byte holds; 256 and -1 get no frame, as passFrame checks.
    QTest::newRow("terminal 255") << egs::text(*egs::verdict(255, 1)) << "FF 01 02 01 01 FF FF 09";
}

void TestEgsProtocol::outgoingFrames()
{
    QFETCH(QString, made);
    QFETCH(QString, expected);
    QCOMPARE(made, expected);
    // Converts the expected text back to a frame and compares its bytes, so text() and bytes()
    // agree on byte order.
    QCOMPARE(egs::bytes(frameOf(expected)), bytesOf(QString(expected).remove(u' ')));
}

void TestEgsProtocol::passFrame()
{
    // Byte 0 is the terminal, and bytes 2 to 5 hold the card big-endian: 00 00 01 F4 gives 500,
    // padded to ten digits.
    const auto p = egs::pass(frameOf("03 00 00 00 01 F4 AB AB"));
    QVERIFY(p);
    QCOMPARE(p->cihazno, 3);
    QCOMPARE(p->cardNumber, 500u);
    QCOMPARE(p->kartno, QStringLiteral("0000000500"));
    // The largest card number fills the ten digits.
    QCOMPARE(egs::pass(frameOf("01 00 FF FF FF FF AB AB"))->kartno, QStringLiteral("4294967295"));
    // The same frame with its last mark AA instead of AB is not a pass.
    QVERIFY(!egs::pass(frameOf("03 00 00 00 01 F4 AB AA")));
    // A terminal beyond the bus gets no verdict frame.
    QVERIFY(!egs::verdict(256, 1));
    QVERIFY(!egs::verdict(-1, 1));
}

void TestEgsProtocol::framer_data()
{
    QTest::addColumn<QStringList>("reads"); // hex bytes of each read of the port
    QTest::addColumn<bool>("addressing");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("left");
    const QString pass = QStringLiteral("030000 0001F4ABAB").remove(u' ');
    QTest::newRow("one read") << QStringList{pass} << false << QStringList{"03 00 00 00 01 F4 AB AB"} << 0;
    // left(6) takes six hex characters, three bytes, leaving five for the second read.
    QTest::newRow("split 3 + 5") << QStringList{pass.left(6), pass.mid(6)} << false
                                 << QStringList{"03 00 00 00 01 F4 AB AB"} << 0;
    QTest::newRow("byte by byte") << QStringList{"03", "00", "00", "00", "01", "F4", "AB", "AB"} << false
                                  << QStringList{"03 00 00 00 01 F4 AB AB"} << 0;
    // Two whole frames come out, and the two trailing bytes 05 00 wait for more.
    QTest::newRow("two and a half") << QStringList{pass + pass + "0500"} << false
                                    << QStringList{"03 00 00 00 01 F4 AB AB", "03 00 00 00 01 F4 AB AB"} << 2;
    QTest::newRow("garbage before") << QStringList{"FF1200", pass} << false << QStringList{"03 00 00 00 01 F4 AB AB"}
                                    << 0;
    // The four-byte fragment has no end marks, so the framer drops it and finds the whole frame
    // after it.
    QTest::newRow("frame cut short, then a whole one")
        << QStringList{"07000000", pass} << false << QStringList{"03 00 00 00 01 F4 AB AB"} << 0;
    // Twelve unmarked bytes leave seven pending, one short of a frame.
    QTest::newRow("no marks: all dropped but seven")
        << QStringList{"0102030405060708090A0B0C"} << false << QStringList{} << 7;
    // With addressing set, the all-zero frame after an answer is taken even without marks, as the
    // end of addressing.
    QTest::newRow("end of addressing has no marks")
        << QStringList{"21070201 0100ABAB000000000000 0000"} << true
        << QStringList{"21 07 02 01 01 00 AB AB", "00 00 00 00 00 00 00 00"} << 0;
    QTest::newRow("in pass mode it is garbage") << QStringList{"0000000000000000"} << false << QStringList{} << 7;
}

void TestEgsProtocol::framer()
{
    QFETCH(QStringList, reads);
    QFETCH(bool, addressing);
    QFETCH(QStringList, frames);
    QFETCH(int, left);
    EgsFramer framer;
    QStringList got;
    for (const QString &read : reads) {
        // feed returns only the frames completed by this read, and the mode is given with each
        // call.
        for (const EgsFrame &f : framer.feed(bytesOf(QString(read).remove(u' ')), addressing))
            got << egs::text(f);
    }
    QCOMPARE(got, frames);
    QCOMPARE(framer.pending(), left);
}

void TestEgsProtocol::autoAddressingTwoTerminals()
{
    RecordingBus bus;
    EgsSequencer seq(bus);
    seq.startAddressing();
    QCOMPARE(runTicks(seq, bus, 4), EgsSequencer::TickResult::Going);
    // Each frame goes out one tick after its reopen: start at 2, query at 4.
    QCOMPARE(bus.log, (QStringList{"1 reopen", "2 01 32 AA 01 FF FF FF 09", "3 reopen", "4 01 07 FF 01 FF FF FF 09"}));
    QCOMPARE(seq.mode(), EgsSequencer::Mode::Addressing);
    bus.log.clear();

    // The terminals answer; the window stores each as the next terminal number.
    for (const char *answer : {"21 07 02 01 01 00 AB AB", "35 07 02 01 01 00 AB AB"}) {
        const EgsSequencer::Event e = seq.receive(frameOf(answer));
        QCOMPARE(e.kind, EgsSequencer::Event::Terminal);
        // terminalCount already includes this answer, so the first answer is stored as number 1
        // and the second as 2.
        bus.rows << EgsBus::Terminal{seq.terminalCount(), e.cihazadres};
    }
    QCOMPARE(bus.rows.at(0).cihazno, 1);
    QCOMPARE(bus.rows.at(0).cihazadres, 0x21);
    QCOMPARE(bus.rows.at(1).cihazno, 2);
    QCOMPARE(bus.rows.at(1).cihazadres, 0x35);
    // The end frame moves the count to 1003 and the mode to Pass; tick 1004 sends nothing, and
    // numbering starts at 1005.
    QCOMPARE(seq.receive(frameOf("00 00 00 00 00 00 00 00")).kind, EgsSequencer::Event::AddressingEnd);
    QCOMPARE(seq.tickCount(), 1003);
    QCOMPARE(seq.mode(), EgsSequencer::Mode::Pass);
    QCOMPARE(seq.terminalCount(), 2);

    QCOMPARE(runTicks(seq, bus), EgsSequencer::TickResult::Ended);
    // Each terminal gets a reopen and its assignment, the last one twice, and the bus start with
    // count 2 follows at 1011 without a reopen.
    QCOMPARE(bus.log,
             (QStringList{"1005 reopen", "1006 21 19 84 01 19 19 19 09", "1007 reopen", "1008 35 19 84 02 19 19 19 09",
                          "1009 reopen", "1010 35 19 84 02 19 19 19 09", "1011 01 00 02 01 01 FF FF 09"}));
    QVERIFY(!seq.busy());
    QVERIFY(!seq.running());
}

void TestEgsProtocol::addressingWithoutEndFrame()
{
    // No end frame: the run numbers what answered once the listening ticks are over, and
    // the frames after it are passes again.
    RecordingBus bus;
    EgsSequencer seq(bus);
    seq.startAddressing();
    runTicks(seq, bus, 4);
    QCOMPARE(seq.receive(frameOf("21 07 02 01 01 00 AB AB")).kind, EgsSequencer::Event::Terminal);
    bus.rows << EgsBus::Terminal{1, 0x21};
    bus.log.clear();
    // With no end frame the listening ticks run out and numbering still starts at 1005, here for a
    // single terminal, before a bus start with count 1.
    QCOMPARE(runTicks(seq, bus), EgsSequencer::TickResult::Ended);
    QCOMPARE(bus.log, (QStringList{"1005 reopen", "1006 21 19 84 01 19 19 19 09", "1007 reopen",
                                   "1008 21 19 84 01 19 19 19 09", "1009 01 00 01 01 01 FF FF 09"}));
    QCOMPARE(seq.mode(), EgsSequencer::Mode::Pass);
    QCOMPARE(seq.receive(frameOf("01 00 00 00 01 F4 AB AB")).kind, EgsSequencer::Event::Pass);
}

void TestEgsProtocol::startSequence()
{
    RecordingBus bus;
    bus.rows = {{1, 0x21}, {2, 0x35}, {3, 0x40}};
    EgsSequencer seq(bus);
    // A new sequencer is busy before any sequence has run.
    QVERIFY(seq.busy());
    QVERIFY(seq.startBus());
    QCOMPARE(runTicks(seq, bus), EgsSequencer::TickResult::Ended);
    // Nothing is logged before tick 1487; the count of 3 in the bus start comes from the three
    // rows.
    QCOMPARE(bus.log, (QStringList{"1487 reopen", "1488 01 00 03 01 01 FF FF 09"}));
    QVERIFY(!seq.busy());
    // A start while a sequence runs (the main window shown again during an addressing
    // run) leaves the run alone.
    seq.startAddressing();
    // Addressing restarts the tick count, so ten ticks leave it at 10.
    runTicks(seq, bus, 10);
    QVERIFY(!seq.startBus());
    QCOMPARE(seq.tickCount(), 10);
    QCOMPARE(seq.mode(), EgsSequencer::Mode::Addressing);
}

void TestEgsProtocol::portThatWillNotOpen()
{
    RecordingBus bus;
    bus.portOpens = false;
    EgsSequencer seq(bus);
    seq.startBus();
    QCOMPARE(runTicks(seq, bus), EgsSequencer::TickResult::PortFailed);
    // The failure comes at the first reopen, and no frame is sent.
    QCOMPARE(bus.log, QStringList{"1487 reopen"});
    QVERIFY(!seq.running());
    seq.startAddressing();
    bus.log.clear();
    QCOMPARE(runTicks(seq, bus), EgsSequencer::TickResult::PortFailed);
    // Addressing also stops at its first reopen, tick 1.
    QCOMPARE(bus.log, QStringList{"1 reopen"});
}

void TestEgsProtocol::dsrStartsTheBusOnlyWhenIdle()
{
    RecordingBus bus;
    EgsSequencer seq(bus);
    QVERIFY(!seq.dsrChanged(true)); // busy from creation until the first sequence
    seq.startBus();
    QVERIFY(!seq.dsrChanged(true));
    runTicks(seq, bus);
    // A falling edge starts nothing, even when idle.
    QVERIFY(!seq.dsrChanged(false));
    QVERIFY(seq.dsrChanged(true));
    // A rising edge while idle starts the bus: the count is set to 1485, two ticks before the
    // reopen at 1487 seen in startSequence.
    QCOMPARE(seq.tickCount(), 1485);
    seq.startAddressing();
    // While addressing runs, a rising edge is ignored.
    QVERIFY(!seq.dsrChanged(true));
}

QTEST_GUILESS_MAIN(TestEgsProtocol)
#include "tst_egsprotocol.moc"
