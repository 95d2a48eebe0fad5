/*
 * Tests the terminal simulator as a script drives it, through its standard streams. Before each
 * test, init finds two free consecutive ports, starts the simulator with two terminals on them,
 * and waits for its start-up line on standard error. A test sends commands with command() and
 * reads the line the simulator prints for each host action with nextLine(). Meanwhile a TCZKEM
 * control links to the terminals as a host would. errors() gathers all standard error read so far,
 * so that messages stay searchable across polls. After each test, cleanup kills a simulator that
 * is still running, so the next init can start a fresh one.
 */
#include "tczkem.h"

#include <QProcess>
#include <QTcpServer>
#include <QtTest>

// sorvani-terminal-sim as a script drives it: commands on standard input, one line on standard
// output for each thing a host makes a terminal do.
class TestTerminalSim : public QObject
{
    Q_OBJECT
private:
    // The simulator under test. init starts it with two terminals for every test, and
    // keyedTerminals restarts it with a key of its own.
    QProcess m_sim;
    // First of the two terminal ports. init sets m_second to m_first + 1, because the start-up
    // line it waits for names both ports, e.g. 40000 and 40001.
    quint16 m_first = 0;
    quint16 m_second = 0;
    // Holds all standard error read so far. readAllStandardError hands out each byte only once, so
    // repeated QTRY_VERIFY polls would otherwise lose a message that an earlier poll had read.
    QByteArray m_errors;

    // Two free consecutive ports, for --count.
    static quint16 freePortPair()
    {
        // Each try binds any free port, then the port after it. If that one is taken the try
        // fails, and both servers close at the end of the loop body. The < 65535 test keeps the +
        // 1 from wrapping round to port 0.
        for (int attempt = 0; attempt < 50; ++attempt) {
            QTcpServer a;
            QTcpServer b;
            // The servers are destroyed on return, so both ports are free again when the simulator
            // binds them.
            if (a.listen(QHostAddress::LocalHost, 0) && a.serverPort() < 65535
                && b.listen(QHostAddress::LocalHost, a.serverPort() + 1))
                return a.serverPort();
        }
        // No pair was found in 50 tries, so this returns 0, which init's QVERIFY rejects.
        return 0;
    }

    // The simulator reads one command per line, so each command is ended with a newline.
    void command(const QByteArray &line) { m_sim.write(line + '\n'); }

    // Waits up to 5 seconds for each chunk until a whole line is buffered. On a timeout it returns
    // a text that no expected line equals, so the QCOMPARE fails and shows it rather than the test
    // hanging.
    QString nextLine()
    {
        while (!m_sim.canReadLine()) {
            if (!m_sim.waitForReadyRead(5000))
                return QStringLiteral("(no line)");
        }
        // chopped(1) drops the trailing newline.
        return QString::fromUtf8(m_sim.readLine()).chopped(1);
    }

    QString errors()
    {
        m_errors += m_sim.readAllStandardError();
        return QString::fromUtf8(m_errors);
    }

    // Builds the expected form of an output line: the terminal's port, then the event. For
    // example, out(40001, "connected") gives "40001 connected".
    QString out(quint16 port, const QString &what) const { return QStringLiteral("%1 %2").arg(port).arg(what); }

private Q_SLOTS:
    void init()
    {
        m_first = freePortPair();
        QVERIFY(m_first);
        m_second = m_first + 1;
        m_errors.clear();
        // --count 2 with --base-port makes two terminals on consecutive ports, starting at
        // m_first.
        m_sim.start(QStringLiteral(SIM_PROGRAM), {QStringLiteral("--count"), QStringLiteral("2"),
                                                  QStringLiteral("--base-port"), QString::number(m_first)});
        QVERIFY(m_sim.waitForStarted());
        // Tests connect only after the start-up line naming both ports has appeared, so the
        // terminals are listening by then.
        QTRY_VERIFY(errors().contains(QStringLiteral("terminals on 127.0.0.1 ports %1 %2").arg(m_first).arg(m_second)));
    }
    void cleanup()
    {
        // drivesTerminals ends the simulator with quit itself, so kill is used only on a process
        // that is still running.
        if (m_sim.state() != QProcess::NotRunning) {
            m_sim.kill();
            m_sim.waitForFinished();
        }
    }

    void drivesTerminals()
    {
        TCZKEM control;
        // Records each OnAttTransactionEx the control emits. Argument 1 carries the enroll number
        // of a swipe.
        QSignalSpy passes(&control, &IZKEM::OnAttTransactionEx);
        QVERIFY(control.ConnectNetwork(QStringLiteral("127.0.0.1"), m_second));
        QCOMPARE(nextLine(), out(m_second, QStringLiteral("connected")));

        // A host subscribes again with every probe: only a changed mask gives a line.
        QVERIFY(control.SubscribeEvents(1, 0x7FFF));
        // The repeated identical mask prints nothing, and neither does the third one after the
        // door and sound calls. That is why the list below has "subscribe 32767" only once.
        QVERIFY(control.SubscribeEvents(1, 0x7FFF));
        QVERIFY(control.OpenDoor(1, 30));
        QVERIFY(control.PlaySound(0));
        QVERIFY(control.SubscribeEvents(1, 0x7FFF));
        QVERIFY(control.ClearScreen());
        QVERIFY(control.WriteScreenLine(1, 0, QStringLiteral("  İzin verildi  ")));
        QVERIFY(control.EndMessage(1));
        QVERIFY(control.SubscribeEvents(1, 0xFFFF));
        QVERIFY(control.SubscribeEvents(1, 0xFFFF));
        QVERIFY(control.EndSession(1));
        // Lines come in the order of the host's calls. Masks print in decimal, 0x7FFF as 32767 and
        // 0xFFFF as 65535, and the screen text is quoted with its spaces kept.
        for (const QString &what :
             {QStringLiteral("subscribe 32767"), QStringLiteral("door-open 30"), QStringLiteral("sound 0"),
              QStringLiteral("clear"), QStringLiteral("line 1 0 \"  İzin verildi  \""), QStringLiteral("end-message"),
              QStringLiteral("subscribe 65535"), QStringLiteral("end-session")})
            QCOMPARE(nextLine(), out(m_second, what));

        // Scripted commands are read asynchronously, so their effect is polled with QTRY_COMPARE.
        command("screenflag " + QByteArray::number(m_second) + " 1");
        QTRY_COMPARE(control.QueryScreenFlag(1), 1);

        // A swipe on the linked terminal reaches the host as OnAttTransactionEx with the enroll
        // number "504".
        command("swipe " + QByteArray::number(m_second) + " 504");
        QTRY_COMPARE(passes.size(), 1);
        QCOMPARE(passes.first().at(1).toString(), QStringLiteral("504"));

        // down drops the host's link and stops the terminal from answering.
        command("down " + QByteArray::number(m_second));
        QCOMPARE(nextLine(), out(m_second, QStringLiteral("disconnected")));
        int value = 1;
        // Polled until the control notices the lost link. The call must fail, and it must also
        // reset value, which was set to 1 beforehand, to 0.
        QTRY_VERIFY(!control.ReadDeviceValue(1, 13, value));
        QCOMPARE(value, 0);
        // While it is down, the terminal refuses new links.
        QVERIFY(!control.ConnectNetwork(QStringLiteral("127.0.0.1"), m_second));

        command("up " + QByteArray::number(m_second));
        bool up = false;
        // Up to 100 tries 20 ms apart, about two seconds, for the simulator to read "up" and
        // listen again.
        for (int attempt = 0; attempt < 100 && !up; ++attempt) {
            up = control.ConnectNetwork(QStringLiteral("127.0.0.1"), m_second);
            if (!up)
                QTest::qWait(20); // the command may not be read yet
        }
        QVERIFY(up);
        QCOMPARE(nextLine(), out(m_second, QStringLiteral("connected")));
        // A new link starts with every event; its host's subscription is a change.
        QVERIFY(control.SubscribeEvents(1, 0xFFFF));
        QCOMPARE(nextLine(), out(m_second, QStringLiteral("subscribe 65535")));
        // Closing the link is reported as "disconnected" before the same control links to the
        // other terminal.
        control.CloseLink();
        QCOMPARE(nextLine(), out(m_second, QStringLiteral("disconnected")));

        // The other terminal is on its own port.
        QVERIFY(control.ConnectNetwork(QStringLiteral("127.0.0.1"), m_first));
        QCOMPARE(nextLine(), out(m_first, QStringLiteral("connected")));

        // quit must end the simulator normally with exit code 0, so cleanup then finds it already
        // stopped.
        command("quit");
        QVERIFY(m_sim.waitForFinished(5000));
        QCOMPARE(m_sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_sim.exitCode(), 0);
    }

    // A bad command is reported on standard error and the simulator goes on.
    void badCommands_data()
    {
        // line is sent as it stands once PORT is replaced by m_first. error is a substring to be
        // awaited on standard error.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown") << QByteArray("open 1") << "unknown command \"open\"";
        QTest::newRow("missing argument") << QByteArray("swipe 1") << "usage: swipe PORT ENROLL";
        QTest::newRow("extra argument") << QByteArray("up 1 2") << "usage: up PORT";
        // Port 1 has no terminal. The PORT rows use the terminal at m_first, which no host has
        // linked to yet.
        QTest::newRow("no such terminal") << QByteArray("down 1") << "no terminal on port 1";
        QTest::newRow("flag not a number") << QByteArray("screenflag PORT x") << "screen flag \"x\" is not a number";
        QTest::newRow("no host to report to") << QByteArray("swipe PORT 5") << "has no host linked";
    }
    void badCommands()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        // replace changes the fetched copy in place and returns it.
        command(line.replace("PORT", QByteArray::number(m_first)));
        QTRY_VERIFY2(errors().contains(error), qPrintable(errors()));
        // A fresh link to m_first that still succeeds shows the simulator went on after the bad
        // command.
        TCZKEM control;
        QVERIFY(control.ConnectNetwork(QStringLiteral("127.0.0.1"), m_first));
        QCOMPARE(nextLine(), out(m_first, QStringLiteral("connected")));
    }

    // With a key the terminals speak version 2: a pass swiped while no host is linked is
    // kept for the host that proves the key, "pending" tells what waits for an
    // acknowledgement, and "jam" keeps the door shut.
    void keyedTerminals()
    {
        // Stops the two-terminal simulator that init started, which frees m_first for the single
        // --terminal.
        cleanup(); // this case runs a simulator of its own
        QTemporaryFile keyFile;
        QVERIFY(keyFile.open());
        // The file holds the key with a leading space and a trailing newline, while the host uses
        // "door key". The link below therefore authenticates only if the simulator trims them.
        keyFile.write(" door key\n");
        // Flushed so that the text is in the file when the simulator reads it at start.
        keyFile.flush();
        m_sim.start(QStringLiteral(SIM_PROGRAM), {QStringLiteral("--terminal"), QString::number(m_first),
                                                  QStringLiteral("--key-file"), keyFile.fileName()});
        QVERIFY(m_sim.waitForStarted());
        QTRY_VERIFY(errors().contains(QStringLiteral("protocol version 2")));
        const QByteArray port = QByteArray::number(m_first);
        // The swipe happens with no host linked, so the terminal keeps the pass and "pending"
        // reports 1.
        command("swipe " + port + " 504");
        command("pending " + port);
        QCOMPARE(nextLine(), out(m_first, QStringLiteral("pending 1")));
        // jam 1 stops the door from opening: OpenDoor below fails and the terminal prints
        // "door-not-opened 30".
        command("jam " + port + " 1");

        TCZKEM control;
        control.setKey("door key");
        QSignalSpy passes(&control, &IZKEM::OnKeptPass); // swiped before the link
        // lastError is shown if the keyed link fails.
        QVERIFY2(control.ConnectNetwork(QStringLiteral("127.0.0.1"), m_first), qPrintable(control.lastError()));
        QCOMPARE(nextLine(), out(m_first, QStringLiteral("connected")));
        QCOMPARE(nextLine(), out(m_first, QStringLiteral("authenticated")));
        // The kept pass arrives as OnKeptPass after authentication. Its argument 2 is the number
        // the host acknowledges it with.
        QTRY_COMPARE(passes.size(), 1);
        QCOMPARE(passes.first().at(1).toString(), QStringLiteral("504"));
        QVERIFY(!control.OpenDoor(1, 30));
        QCOMPARE(nextLine(), out(m_first, QStringLiteral("door-not-opened 30")));
        QVERIFY(control.AcknowledgePass(passes.first().at(2).toUInt()));
        int linked = 0;
        QVERIFY(control.ReadDeviceValue(1, 13, linked)); // answered after the acknowledgement was read
        // Once acknowledged, the pass no longer waits, so pending reports 0.
        command("pending " + port);
        QCOMPARE(nextLine(), out(m_first, QStringLiteral("pending 0")));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Usage errors end with exit code 2, and a port that cannot be bound ends with code 1.
        QTest::newRow("no terminal") << QStringList() << 2;
        QTest::newRow("not a port") << QStringList{QStringLiteral("--terminal"), QStringLiteral("x")} << 2;
        QTest::newRow("count without base") << QStringList{QStringLiteral("--count"), QStringLiteral("2")} << 2;
        // PORT becomes m_first, which the simulator that init started has already bound.
        QTest::newRow("port in use") << QStringList{QStringLiteral("--terminal"), QStringLiteral("PORT")} << 1;
        QTest::newRow("two keys") << QStringList{QStringLiteral("--terminal"), QStringLiteral("1"),
                                                 QStringLiteral("--key"),      QStringLiteral("a"),
                                                 QStringLiteral("--key-file"), QStringLiteral("/dev/null")}
                                  << 2;
        QTest::newRow("key file missing") << QStringList{QStringLiteral("--terminal"), QStringLiteral("1"),
                                                         QStringLiteral("--key-file"), QStringLiteral("/nonexistent")}
                                          << 2;
    }
    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        arguments.replaceInStrings(QStringLiteral("PORT"), QString::number(m_first)); // taken by init()
        QProcess other;
        other.start(QStringLiteral(SIM_PROGRAM), arguments);
        // Each bad start must end within 5 seconds instead of going on to serve.
        QVERIFY(other.waitForFinished(5000));
        QCOMPARE(other.exitCode(), exitCode);
        // Every failure message starts with the program's name.
        QVERIFY(other.readAllStandardError().startsWith("sorvani-terminal-sim: "));
    }
};

QTEST_GUILESS_MAIN(TestTerminalSim)
#include "tst_terminalsim.moc"
