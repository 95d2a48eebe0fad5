/*
 * Runs each serial simulator as a child process and tests it through the device path it prints,
 * checking the lines it writes to standard output and the bytes on the port. Simulator owns the
 * process: start reads the first line for the path, next waits for one output line, command writes
 * one line to standard input, and the destructor sends quit and then kills the process. put and
 * readAtLeast are the blocking host side of the port, each bounded by a timeout.
 */
#include <QProcess>
#include <QSerialPort>
#include <QtTest>

// The two serial simulators as programs: the port they print is a line a host opens,
// what the host sends comes out decoded, and standard input makes terminals speak.
namespace {

struct Simulator
{
    QProcess process;
    QStringList lines;

    QString start(const QString &program, const QStringList &args)
    {
        process.start(program, args);
        if (!process.waitForStarted())
            return {};
        const QString first = next();
        // The prefix "port " is five characters, so mid(5) is the path. Any other first line, or
        // none, gives an empty string, and the test's check for a leading '/' fails.
        return first.startsWith(u"port ") ? first.mid(5) : QString();
    }
    // The next line of standard output, waiting up to 5 s.
    QString next()
    {
        QElapsedTimer t;
        t.start();
        while (!process.canReadLine() && t.elapsed() < 5000)
            process.waitForReadyRead(100);
        // If no full line arrives within 5 s, readLine returns whatever is buffered, possibly
        // nothing. A missing line then fails the compare instead of hanging the test.
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    void command(const QByteArray &line)
    {
        process.write(line + '\n');
        process.waitForBytesWritten(1000);
    }
    ~Simulator()
    {
        command("quit");
        // The process gets 3 s to exit on quit before it is killed, so no simulator outlives its
        // test.
        if (!process.waitForFinished(3000))
            process.kill();
    }
};

void put(QSerialPort &port, const QByteArray &bytes)
{
    port.write(bytes);
    port.waitForBytesWritten(1000);
}

QByteArray readAtLeast(QSerialPort &port, int n)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // This stops at n bytes or more, or after 5 s with fewer. The exact compares in the tests
    // catch both too many and too few bytes.
    while (got.size() < n && t.elapsed() < 5000) {
        port.waitForReadyRead(100);
        got += port.readAll();
    }
    return got;
}

} // namespace

class TestSerialSim : public QObject
{
    Q_OBJECT
private slots:
    void egsBus();
    void mwLine();
};

void TestSerialSim::egsBus()
{
    Simulator sim;
    const QString path = sim.start(EGS_SIM, {"--address", "21", "--address", "35"});
    QVERIFY(path.startsWith(u'/'));
    QSerialPort port(path);
    QVERIFY(port.open(QIODevice::ReadWrite));

    put(port, QByteArray::fromHex("0107FF01FFFFFF09"));
    QCOMPARE(sim.next(), QStringLiteral("addressing-query"));
    QCOMPARE(readAtLeast(port, 24), QByteArray::fromHex("2107020101 00ABAB 3507020101 00ABAB 0000000000000000"));

    // Commands are taken in order: the byte they are followed by tells they were taken.
    sim.command("silent 21");
    sim.command("raw 5A");
    // The 'Z' sent by raw arrives only after silent was taken, so the query that follows already
    // sees 21 silenced.
    QCOMPARE(readAtLeast(port, 1), QByteArray("Z"));
    put(port, QByteArray::fromHex("0107FF01FFFFFF09"));
    QCOMPARE(sim.next(), QStringLiteral("addressing-query"));
    // With one address silenced, one 8-byte group drops out of the 24 bytes seen before, which
    // leaves 16.
    QCOMPARE(readAtLeast(port, 16), QByteArray::fromHex("3507020101 00ABAB 0000000000000000"));

    // Frames split over writes, noise before one, each decoded.
    put(port, QByteArray::fromHex("2119840119"));
    put(port, QByteArray::fromHex("191909 7712 01000201 01FFFF09 03010201 01FFFF09 55"));
    QCOMPARE(sim.next(), QStringLiteral("assign 21 1"));
    QCOMPARE(sim.next(), QStringLiteral("bus-start 2"));
    QCOMPARE(sim.next(), QStringLiteral("verdict 3 1"));

    sim.command("card 3 500");
    QCOMPARE(readAtLeast(port, 8), QByteArray::fromHex("03000000 01F4ABAB"));
}

void TestSerialSim::mwLine()
{
    Simulator sim;
    const QString path = sim.start(MW_SIM, {"--terminal", "7", "--terminal", "42"});
    QVERIFY(path.startsWith(u'/'));
    QSerialPort port(path);
    QVERIFY(port.open(QIODevice::ReadWrite));

    put(port, "%CA007**\r");
    QCOMPARE(sim.next(), QStringLiteral("poll 007"));
    QCOMPARE(readAtLeast(port, 17), QByteArray("$CA007N00000000**"));

    sim.command("card 7 500");
    sim.command("silent 42");
    sim.command("raw *");
    // Reading the raw '*' proves card and silent were taken before the polls below.
    QCOMPARE(readAtLeast(port, 1), QByteArray("*"));
    // Both polls travel in one write and are each decoded. Only 007 answers, because 42 is silent,
    // and its 17 bytes now differ from the first reply after the card command.
    put(port, "%CA042**\r%CA007**\r");
    QCOMPARE(sim.next(), QStringLiteral("poll 042"));
    QCOMPARE(sim.next(), QStringLiteral("poll 007"));
    QCOMPARE(readAtLeast(port, 17), QByteArray("$CA007Y000001f4**"));

    put(port, "%AP007000001f4Y**\r");
    QCOMPARE(sim.next(), QStringLiteral("verdict 007 000001f4 Y"));
}

QTEST_GUILESS_MAIN(TestSerialSim)
#include "tst_serialsim.moc"
