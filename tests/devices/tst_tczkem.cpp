#include "serialportname.h"
#include "tczkem.h"
#include "terminalthread.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using Behaviour = SimulatedTerminal::Behaviour;

namespace {

// Short time-outs keep the cases about silent terminals quick.
constexpr int ConnectTimeout = 1500;
constexpr int CallTimeout = 700;

// A well-formed frame of a type a later protocol might add.
QByteArray frameOfUnknownType()
{
    QByteArray frame = terminalprotocol::encode(terminalprotocol::reply(0, terminalprotocol::Status::Ok));
    frame[3] = char(0x90);
    const quint16 crc = terminalprotocol::crc16(QByteArrayView(frame).sliced(2, frame.size() - 4));
    frame[frame.size() - 2] = char(crc >> 8);
    frame[frame.size() - 1] = char(crc & 0xFF);
    return frame;
}

// A port nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

struct Pass
{
    QThread *thread;
    IZKEM *sender;
    int number;
    QString text;
};

const QByteArray TheKey = "site key of the doors";

// The numbered passes of version 2 links: new ones, and those kept from before the link.
class NumberedPasses : public QObject
{
public:
    explicit NumberedPasses(IZKEM *control)
    {
        connect(control, &IZKEM::OnNumberedPass, this, [this](IZKEM *, const QString &enroll, quint32 number) {
            passes.append({enroll, number});
        });
        connect(control, &IZKEM::OnKeptPass, this, [this](IZKEM *, const QString &enroll, quint32 number) {
            kept.append({enroll, number});
        });
    }
    QList<std::pair<QString, quint32>> passes;
    QList<std::pair<QString, quint32>> kept;
};

// Records both forms of every pass, and the thread each was raised on.
class PassRecorder : public QObject
{
public:
    explicit PassRecorder(IZKEM *control)
    {
        connect(
            control, &IZKEM::OnAttTransaction, this,
            [this](IZKEM *sender, int enroll, int, int, int, int, int, int, int, int, int) {
                std::lock_guard lock(mutex);
                plain.append({QThread::currentThread(), sender, enroll, {}});
            },
            Qt::DirectConnection);
        connect(
            control, &IZKEM::OnAttTransactionEx, this,
            [this](IZKEM *sender, const QString &enroll, int, int, int, int, int, int, int, int, int, int) {
                std::lock_guard lock(mutex);
                extended.append({QThread::currentThread(), sender, 0, enroll});
            },
            Qt::DirectConnection);
    }
    int count()
    {
        std::lock_guard lock(mutex);
        return int(extended.size());
    }
    std::mutex mutex;
    QList<Pass> plain;
    QList<Pass> extended;
};

// A terminal on the master side of a pseudo-terminal, for ConnectSerial.
class PtyTerminal
{
public:
    bool open(speed_t speed)
    {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return false;
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::cfsetspeed(&raw, speed);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        m_path = QString::fromLocal8Bit(::ttyname(m_slave));
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        return true;
    }
    ~PtyTerminal()
    {
        ::close(m_master);
        ::close(m_slave);
    }
    // On the thread that serves the terminal.
    void serve()
    {
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] {
            char buffer[1024];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return;
            const TerminalSession::Received received = m_session.receive(QByteArrayView(buffer, n));
            const QByteArray &replies = received.replies;
            std::lock_guard lock(m_mutex);
            m_actions << received.actions;
            if (::write(m_master, replies.constData(), replies.size()) != replies.size())
                qWarning("short write to the pseudo-terminal");
        });
    }
    void stop()
    {
        delete m_notifier;
        m_notifier = nullptr;
    }
    void swipe(const QString &enroll)
    {
        const QByteArray event = m_session.pass(0, enroll, QDateTime::currentDateTime());
        QVERIFY(::write(m_master, event.constData(), event.size()) == event.size());
    }
    QStringList actions()
    {
        std::lock_guard lock(m_mutex);
        return m_actions;
    }
    QString path() const { return m_path; }
    int slave() const { return m_slave; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QSocketNotifier *m_notifier = nullptr;
    TerminalSession m_session;
    std::mutex m_mutex;
    QStringList m_actions;
};

// A version 2 terminal on a slow line: after the Reply to Authenticate it sends the passes
// it keeps one every `gapMs`, and only then reads what the host sent meanwhile.
class SlowKeptTerminal
{
public:
    SlowKeptTerminal(int kept, int gapMs)
    {
        m_loop.run([this, kept, gapMs] {
            m_server = new QTcpServer;
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            m_timer = new QTimer;
            m_timer->setInterval(gapMs);
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                m_socket = m_server->nextPendingConnection();
                QObject::connect(m_socket, &QIODevice::readyRead, m_socket, [this] {
                    m_waiting += m_socket->readAll();
                    if (!m_timer->isActive())
                        serve();
                });
            });
            QObject::connect(m_timer, &QTimer::timeout, m_timer, [this, kept] {
                m_socket->write(m_session.pass(quint32(++m_sent), QStringLiteral("504"), QDateTime::currentDateTime()));
                if (m_sent < kept)
                    return;
                m_timer->stop();
                serve();
            });
        });
    }
    ~SlowKeptTerminal()
    {
        m_loop.run([this] {
            delete m_timer;
            delete m_server; // and the socket, its child
        });
    }
    quint16 port() const { return m_port; }

private:
    void serve()
    {
        const TerminalSession::Received received = m_session.receive(std::exchange(m_waiting, {}));
        m_socket->write(received.replies);
        if (received.authenticated)
            m_timer->start();
    }

    LoopThread m_loop;
    TerminalSession m_session{TheKey};
    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    QByteArray m_waiting;
    int m_sent = 0;
    quint16 m_port = 0;
};

} // namespace

class TestTCZKEM : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TerminalThread> m_terminal;
    std::unique_ptr<TCZKEM> m_control;

    void connectControl()
    {
        QVERIFY2(m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()),
                 qPrintable(m_control->lastError()));
        QStringList expected{QStringLiteral("connected")};
        if (m_control->linkVersion() == 2)
            expected << QStringLiteral("authenticated");
        QCOMPARE(m_terminal->takeActivity(int(expected.size())), expected);
    }
    int probe()
    {
        int value = 0;
        m_control->ReadDeviceValue(1, 13, value);
        return value;
    }

private Q_SLOTS:
    void init()
    {
        m_terminal = std::make_unique<TerminalThread>();
        m_control = std::make_unique<TCZKEM>();
        m_control->setObjectName(QStringLiteral("zkem5"));
        m_control->setTimeouts(ConnectTimeout, CallTimeout);
    }
    void cleanup()
    {
        m_control.reset();
        m_terminal.reset();
    }

    void versionRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("extended");
        QTest::newRow("6.0.0.0") << "6.0.0.0" << qint64(100663296) << true;
        QTest::newRow("just below") << "5.255.255.255" << qint64(100663295) << false;
        QTest::newRow("missing parts") << "6" << qint64(100663296) << true;
        QTest::newRow("non-numeric part") << "6.x.1.2" << qint64(100663554) << true;
        QTest::newRow("non-numeric major") << "v6.1.0.0" << qint64(65536) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("fifth part ignored") << "5.9.0.0.9" << qint64(84475904) << false;
        QTest::newRow("parts above 255 carry") << "5.256.0.0" << qint64(100663296) << true;
        QTest::newRow("beyond 32 bits") << "255.255.255.255" << qint64(4294967295) << true;
        QTest::newRow("negative") << "-1.0.0.0" << qint64(-16777216) << false;
    }
    void versionRule()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(bool, extended);
        QCOMPARE(zkemVersionValue(text), value);
        QCOMPARE(zkemHasExtendedEvents(zkemVersionValue(text)), extended);
    }

    // This control reports its own version, which takes the extended-event path.
    void ownVersion()
    {
        QString version;
        QVERIFY(m_control->ReadSdkVersion(version));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch());
        QCOMPARE(TCZKEM::controlVersionValue(), zkemVersionValue(version));
        QVERIFY(zkemHasExtendedEvents(TCZKEM::controlVersionValue()));
    }

    void serialDevices_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        QTest::newRow("1") << "1"
                           << "/dev/ttyS0";
        QTest::newRow("4") << "4"
                           << "/dev/ttyS3";
        QTest::newRow("COM2") << "COM2"
                              << "/dev/ttyS1";
        QTest::newRow("com10") << "com10"
                               << "/dev/ttyS9";
        QTest::newRow("path") << "/dev/ttyUSB0"
                              << "/dev/ttyUSB0";
        QTest::newRow("0") << "0"
                           << "";
        QTest::newRow("negative") << "-1"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("name") << "ttyS0"
                              << "";
    }
    void serialDevices()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        QCOMPARE(serialDevicePath(port), device);
    }

    void everyOperationReachesTheTerminal()
    {
        connectControl();
        QVERIFY(m_control->isConnected());

        int value = -1;
        QVERIFY(m_control->ReadDeviceValue(1, 13, value));
        QCOMPARE(value, 1);
        QVERIFY(m_control->ReadDeviceValue(1, 14, value));
        QCOMPARE(value, 1);
        QCOMPARE(m_control->QueryScreenFlag(m_control->machineNumber()), 0);
        m_terminal->setScreenFlag(1);
        QCOMPARE(m_control->QueryScreenFlag(m_control->machineNumber()), 1);

        QVERIFY(m_control->SubscribeEvents(1, 0x7FFF));
        QVERIFY(m_control->OpenDoor(1, 30));
        QVERIFY(m_control->PlaySound(2));
        QVERIFY(m_control->ClearScreen());
        QVERIFY(m_control->WriteScreenLine(1, 0, QStringLiteral("  İzin verildi  ")));
        QVERIFY(m_control->WriteScreenLine(2, 0, QStringLiteral("     00504")));
        QVERIFY(m_control->EndMessage(1));
        QVERIFY(m_control->EndSession(1));
        m_control->CloseLink();
        QVERIFY(!m_control->isConnected());

        QCOMPARE(m_terminal->takeActivity(9), (QStringList{
                                                  QStringLiteral("subscribe 32767"),
                                                  QStringLiteral("door-open 30"),
                                                  QStringLiteral("sound 2"),
                                                  QStringLiteral("clear"),
                                                  QStringLiteral("line 1 0 \"  İzin verildi  \""),
                                                  QStringLiteral("line 2 0 \"     00504\""),
                                                  QStringLiteral("end-message"),
                                                  QStringLiteral("end-session"),
                                                  QStringLiteral("disconnected"),
                                              }));
        // Closed: nothing is sent, the probe reads 0.
        QVERIFY(!m_control->OpenDoor(1, 30));
        QCOMPARE(probe(), 0);
        // And it opens again.
        connectControl();
        QCOMPARE(probe(), 1);
    }

    // A refused request is a failed call, not a lost link.
    void unknownItemKeepsTheLink()
    {
        connectControl();
        int value = -1;
        QVERIFY(!m_control->ReadDeviceValue(1, 99, value));
        QCOMPARE(value, 0);
        QVERIFY(m_control->isConnected());
        QCOMPARE(probe(), 1);
    }

    void refusedConnect()
    {
        QVERIFY(!m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), closedPort()));
        QVERIFY(!m_control->lastError().isEmpty());
        QVERIFY(!m_control->isConnected());
        QCOMPARE(probe(), 0);
        QVERIFY(!m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), 0));
        QVERIFY(!m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), 70000));
        // A terminal that is down refuses too, and accepts again once up.
        m_terminal->setDown(true);
        QVERIFY(!m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()));
        m_terminal->setDown(false);
        connectControl();
    }

    // The terminal drops the link: the next probe reads 0, and the control connects again once
    // the terminal is back.
    void lostLinkIsNoticed()
    {
        connectControl();
        m_terminal->setDown(true);
        QCOMPARE(m_terminal->takeActivity(1), QStringList{QStringLiteral("disconnected")});
        QCOMPARE(probe(), 0);
        QVERIFY(!m_control->isConnected());
        QVERIFY(!m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()));
        m_terminal->setDown(false);
        connectControl();
        QCOMPARE(probe(), 1);
    }

    // A terminal that keeps the link but stops answering: calls time out, the link counts as
    // lost and is closed, and the caller is never held beyond the time-out.
    void silentTerminal()
    {
        connectControl();
        m_terminal->setBehaviour(Behaviour::Silent);
        QCOMPARE(probe(), 0);
        QVERIFY(!m_control->isConnected());
        QVERIFY(m_control->lastError().contains(QStringLiteral("did not answer")));
        QCOMPARE(m_terminal->takeActivity(1), QStringList{QStringLiteral("disconnected")});
        QVERIFY(!m_control->OpenDoor(1, 5)); // fails at once on the closed link

        // A silent terminal does not complete a connect either.
        QVERIFY(!m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()));
        QCOMPARE(m_terminal->takeActivity(2),
                 (QStringList{QStringLiteral("connected"), QStringLiteral("disconnected")}));

        m_terminal->setBehaviour(Behaviour::Answer);
        connectControl();
        QCOMPARE(probe(), 1);
    }

    // The terminal drops the link while a call waits for its answer.
    void linkDroppedInTheMiddleOfACall()
    {
        connectControl();
        m_terminal->setBehaviour(Behaviour::DropOnRequest);
        QVERIFY(!m_control->OpenDoor(1, 30));
        QVERIFY2(m_control->lastError().contains(QStringLiteral("closed")), // not by the time-out
                 qPrintable(m_control->lastError()));
        QVERIFY(!m_control->isConnected());
        QCOMPARE(probe(), 0);
        QCOMPARE(m_terminal->takeActivity(1), QStringList{QStringLiteral("disconnected")});

        m_terminal->setBehaviour(Behaviour::Answer);
        connectControl();
        QVERIFY(m_control->OpenDoor(1, 30));
        QCOMPARE(m_terminal->takeActivity(1), QStringList{QStringLiteral("door-open 30")});
    }

    // A frame that does not parse ends the link cleanly; a frame of an unknown type does not.
    void brokenFrameEndsTheLink()
    {
        connectControl();
        m_terminal->sendRaw(frameOfUnknownType());
        QCOMPARE(probe(), 1);

        m_terminal->sendRaw(QByteArray("\xA5\x5A\x01\x81\x00\x00\xFF\xFF garbage", 16));
        QTRY_VERIFY(!m_control->isConnected());
        QVERIFY(m_control->lastError().contains(QStringLiteral("broken frame")));
        QCOMPARE(probe(), 0);
        QCOMPARE(m_terminal->takeActivity(1), QStringList{QStringLiteral("disconnected")});
        connectControl();
    }

    void passesInBothForms_data()
    {
        QTest::addColumn<QString>("enroll");
        QTest::addColumn<int>("number");
        QTest::newRow("number") << "504" << 504;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("six digits") << "123456" << 123456;
        QTest::newRow("not a number") << "A12" << -1;
    }
    void passesInBothForms()
    {
        QFETCH(QString, enroll);
        QFETCH(int, number);
        PassRecorder passes(m_control.get());
        connectControl();
        QVERIFY(m_terminal->swipe(enroll));
        QTRY_COMPARE(passes.count(), 1);
        QCOMPARE(passes.plain.size(), 1);
        for (const Pass &pass : {passes.plain.first(), passes.extended.first()}) {
            QCOMPARE(pass.thread, QThread::currentThread());
            QCOMPARE(pass.sender, m_control.get());
        }
        QCOMPARE(passes.plain.first().number, number);
        QCOMPARE(passes.extended.first().text, enroll);
    }

    // Passes go to the thread that created the control, whichever thread calls it.
    void passesOnTheCreatingThread()
    {
        LoopThread owner;
        QThread *ownerThread = nullptr;
        TCZKEM *control = nullptr;
        std::unique_ptr<PassRecorder> passes;
        owner.run([&] {
            ownerThread = QThread::currentThread();
            control = new TCZKEM;
            passes = std::make_unique<PassRecorder>(control);
        });

        QVERIFY(control->ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port())); // from this thread
        QVERIFY(m_terminal->swipe(QStringLiteral("7")));
        QVERIFY(m_terminal->swipe(QStringLiteral("8")));
        QTRY_COMPARE(passes->count(), 2);
        {
            std::lock_guard lock(passes->mutex);
            QCOMPARE(passes->extended.at(0).text, QStringLiteral("7"));
            QCOMPARE(passes->extended.at(1).text, QStringLiteral("8"));
            QCOMPARE(passes->plain.at(1).number, 8);
            for (const Pass &pass : passes->plain + passes->extended)
                QCOMPARE(pass.thread, ownerThread);
        }

        owner.run([&] {
            passes.reset();
            delete control;
        });
    }

    // Subscribing with the pass bit cleared stops passes; subscribing again lets them through.
    void subscriptionMask()
    {
        PassRecorder passes(m_control.get());
        connectControl();
        QVERIFY(m_control->SubscribeEvents(1, 0));
        m_terminal->swipe(QStringLiteral("1"));
        QVERIFY(m_control->SubscribeEvents(1, 0xFFFF));
        m_terminal->swipe(QStringLiteral("2"));
        QTRY_COMPARE(passes.count(), 1);
        QCOMPARE(passes.extended.first().text, QStringLiteral("2"));
    }

    // The connection worker probes while command queues drive the terminal: every call is
    // answered, none is lost or mixed up, and passes keep arriving meanwhile.
    void severalThreadsAtOnce()
    {
        PassRecorder passes(m_control.get());
        m_control->setTimeouts(TCZKEM::DefaultConnectTimeout, TCZKEM::DefaultCallTimeout);
        connectControl();

        constexpr int Threads = 4;
        constexpr int Rounds = 25;
        std::atomic<int> failures = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < Rounds; ++i) {
                    int value = 0;
                    const bool ok = m_control->OpenDoor(1, t * 100 + i)
                                    && m_control->WriteScreenLine(t, 0, QString::number(i))
                                    && m_control->ReadDeviceValue(1, 13, value) && value == 1;
                    if (!ok)
                        ++failures;
                }
            });
        }
        for (int i = 0; i < 10; ++i)
            m_terminal->swipe(QString::number(i));
        for (auto &thread : threads)
            thread.join();
        QCOMPARE(failures.load(), 0);

        QStringList expected;
        for (int t = 0; t < Threads; ++t) {
            for (int i = 0; i < Rounds; ++i)
                expected << QStringLiteral("door-open %1").arg(t * 100 + i);
        }
        QStringList doors = m_terminal->activity().filter(QStringLiteral("door-open"));
        doors.sort();
        expected.sort();
        QCOMPARE(doors, expected);
        QTRY_COMPARE(passes.count(), 10);
    }

    void serialLink()
    {
        PtyTerminal pty;
        QVERIFY(pty.open(B57600));
        LoopThread serving;
        serving.run([&] { pty.serve(); });

        PassRecorder passes(m_control.get());
        // Baud rate 0 keeps the port's rate.
        QVERIFY2(m_control->ConnectSerial(pty.path(), 3, 0), qPrintable(m_control->lastError()));
        termios settings{};
        QCOMPARE(::tcgetattr(pty.slave(), &settings), 0);
        QCOMPARE(::cfgetospeed(&settings), speed_t(B57600));

        int value = 0;
        QVERIFY(m_control->ReadDeviceValue(1, 14, value));
        QCOMPARE(value, 1);
        QVERIFY(m_control->OpenDoor(1, 30));
        QCOMPARE(pty.actions(), QStringList{QStringLiteral("door-open 30")});
        serving.run([&] { pty.swipe(QStringLiteral("00504")); });
        QTRY_COMPARE(passes.count(), 1);
        QCOMPARE(passes.extended.first().text, QStringLiteral("00504"));
        QCOMPARE(passes.plain.first().number, 504);

        // A given rate is set.
        m_control->CloseLink();
        QVERIFY(m_control->ConnectSerial(pty.path(), 3, 19200));
        QCOMPARE(::tcgetattr(pty.slave(), &settings), 0);
        QCOMPARE(::cfgetospeed(&settings), speed_t(B19200));
        m_control->CloseLink();

        serving.run([&] { pty.stop(); });
    }

    void serialPortThatCannotOpen()
    {
        QVERIFY(!m_control->ConnectSerial(QStringLiteral("/nonexistent/ttyS9"), 1, 9600));
        QVERIFY(m_control->lastError().contains(QStringLiteral("/nonexistent/ttyS9")));
        QVERIFY(!m_control->ConnectSerial(QStringLiteral("0"), 1, 9600));
        QCOMPARE(probe(), 0);
    }

    // A version 2 link: both sides prove the key, every call works as on version 1, passes
    // come numbered (and only so), and each is kept until the host acknowledges it.
    void version2Link()
    {
        m_terminal = std::make_unique<TerminalThread>(TheKey);
        m_control->setKey(TheKey);
        PassRecorder unnumbered(m_control.get());
        NumberedPasses numbered(m_control.get());
        QVERIFY2(m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()),
                 qPrintable(m_control->lastError()));
        QCOMPARE(m_control->linkVersion(), 2);
        QVERIFY(m_control->OpenDoor(1, 30));
        QCOMPARE(probe(), 1);
        QCOMPARE(m_terminal->takeActivity(3), (QStringList{QStringLiteral("connected"), QStringLiteral("authenticated"),
                                                           QStringLiteral("door-open 30")}));
        QVERIFY(m_terminal->swipe(QStringLiteral("504")));
        QVERIFY(m_terminal->swipe(QStringLiteral("505")));
        QTRY_COMPARE(numbered.passes.size(), 2);
        QCOMPARE(numbered.passes.at(0), std::make_pair(QStringLiteral("504"), quint32(1)));
        QCOMPARE(numbered.passes.at(1), std::make_pair(QStringLiteral("505"), quint32(2)));
        QCOMPARE(unnumbered.count(), 0);
        QCOMPARE(m_terminal->pending(), 2);
        QVERIFY(m_control->AcknowledgePass(2));
        QTRY_COMPARE(m_terminal->pending(), 1);

        // The unacknowledged pass, and those swiped while no host was linked, come again on
        // the next link, in their order, as kept passes; one swiped after the link is new.
        m_control->CloseLink();
        QVERIFY(!m_control->AcknowledgePass(1)); // no link: nothing to say it on
        QVERIFY(m_terminal->swipe(QStringLiteral("506")));
        numbered.passes.clear();
        QVERIFY(m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()));
        QVERIFY(m_terminal->swipe(QStringLiteral("507")));
        QTRY_COMPARE(numbered.passes.size(), 1);
        QCOMPARE(numbered.passes.at(0), std::make_pair(QStringLiteral("507"), quint32(4)));
        QCOMPARE(numbered.kept,
                 (QList<std::pair<QString, quint32>>{{QStringLiteral("504"), 1}, {QStringLiteral("506"), 3}}));
        for (quint32 number : {1, 3, 4})
            QVERIFY(m_control->AcknowledgePass(number));
        QTRY_COMPARE(m_terminal->pending(), 0);
    }

    // Kept passes are told apart even when the host asks nothing after the connect, and
    // however many there are: the connect ends with the Reply that follows them.
    // On a slow line the kept passes may take longer than the connect time-out: the
    // connect waits on while they keep coming.
    void keptPassesOnASlowLine()
    {
        SlowKeptTerminal terminal(8, ConnectTimeout / 3);
        m_control->setKey(TheKey);
        NumberedPasses numbered(m_control.get());
        QVERIFY2(m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), terminal.port()),
                 qPrintable(m_control->lastError()));
        QTRY_COMPARE(numbered.kept.size(), 8);
        QVERIFY(numbered.passes.isEmpty());
        QCOMPARE(probe(), 1);
    }

    void keptPassesEndWithTheConnect()
    {
        m_terminal = std::make_unique<TerminalThread>(TheKey);
        m_control->setKey(TheKey);
        NumberedPasses numbered(m_control.get());
        for (int i = 0; i < 500; ++i)
            QVERIFY(m_terminal->swipe(QString::number(1000 + i)));
        connectControl();
        QVERIFY(m_terminal->swipe(QStringLiteral("504")));
        QTRY_COMPARE(numbered.passes.size(), 1);
        QCOMPARE(numbered.passes.at(0), std::make_pair(QStringLiteral("504"), quint32(501)));
        QCOMPARE(numbered.kept.size(), 500);
        QCOMPARE(numbered.kept.last(), std::make_pair(QStringLiteral("1499"), quint32(500)));
        QCOMPARE(m_terminal->activity(), QStringList()); // the connect's ReadValue leaves no line
    }

    // Whoever lacks the terminal's key is not linked, and so opens no door and reads no
    // pass: a host without the key, a host of a site with a key facing a terminal without
    // it (a terminal taken over, or an impostor on its address), or keys that differ.
    void keysThatDoNotMatch_data()
    {
        QTest::addColumn<QByteArray>("hostKey");
        QTest::addColumn<QByteArray>("terminalKey");
        QTest::newRow("host without the key") << QByteArray() << TheKey;
        QTest::newRow("terminal without the key") << TheKey << QByteArray();
        QTest::newRow("another key") << TheKey << QByteArray("guessed");
    }
    void keysThatDoNotMatch()
    {
        QFETCH(QByteArray, hostKey);
        QFETCH(QByteArray, terminalKey);
        m_terminal = std::make_unique<TerminalThread>(terminalKey);
        m_control->setKey(hostKey);
        PassRecorder unnumbered(m_control.get());
        NumberedPasses numbered(m_control.get());
        QVERIFY(!m_control->ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()));
        QVERIFY(!m_control->isConnected());
        QVERIFY(!m_control->OpenDoor(1, 30));
        m_terminal->swipe(QStringLiteral("504"));
        QTest::qWait(200);
        QCOMPARE(unnumbered.count(), 0);
        QVERIFY(numbered.passes.isEmpty());
        const QStringList activity = m_terminal->takeActivity(2);
        QCOMPARE(activity, (QStringList{QStringLiteral("connected"), QStringLiteral("disconnected")}));
    }

    // One host at a time: a host that proves the key takes the terminal over and the one
    // before loses its link; a host without the key changes nothing.
    void oneHostAtATime()
    {
        m_terminal = std::make_unique<TerminalThread>(TheKey);
        m_control->setKey(TheKey);
        NumberedPasses first(m_control.get());
        connectControl();

        TCZKEM stranger;
        stranger.setTimeouts(ConnectTimeout, CallTimeout);
        NumberedPasses strangers(&stranger);
        QVERIFY(!stranger.ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()));
        QVERIFY(m_terminal->swipe(QStringLiteral("1")));
        QTRY_COMPARE(first.passes.size(), 1);
        QCOMPARE(probe(), 1);

        TCZKEM second;
        second.setKey(TheKey);
        NumberedPasses seconds(&second);
        QVERIFY(second.ConnectNetwork(QStringLiteral("127.0.0.1"), m_terminal->port()));
        QTRY_VERIFY(!m_control->isConnected() || probe() == 0);
        QVERIFY(m_terminal->swipe(QStringLiteral("2")));
        // The first pass was not acknowledged: the new host gets it too, kept, and the new one.
        QTRY_COMPARE(seconds.passes.size(), 1);
        QCOMPARE(seconds.passes.at(0).first, QStringLiteral("2"));
        QCOMPARE(seconds.kept, (QList<std::pair<QString, quint32>>{{QStringLiteral("1"), 1}}));
        QCOMPARE(first.passes.size(), 1);
        QVERIFY(strangers.passes.isEmpty());
    }

    // The answer to OpenDoor says whether the door was triggered.
    void doorThatDoesNotOpen()
    {
        m_terminal = std::make_unique<TerminalThread>(TheKey);
        m_control->setKey(TheKey);
        connectControl();
        m_terminal->setDoorJammed(true);
        QVERIFY(!m_control->OpenDoor(1, 30));
        QVERIFY(m_control->lastError().contains(QStringLiteral("status 5")));
        QVERIFY(m_control->isConnected());
        m_terminal->setDoorJammed(false);
        QVERIFY(m_control->OpenDoor(1, 30));
    }

    // Keep-alive: an idle link stays up on both sides; a terminal that stops sending is
    // dropped by the host without any call, and a link that never proves the key is
    // dropped by the terminal.
    void keepAlive()
    {
        m_terminal = std::make_unique<TerminalThread>(TheKey);
        m_terminal->setKeepAlive(100, 400);
        m_control->setKey(TheKey);
        m_control->setKeepAlive(100, 400);
        connectControl();
        QTest::qWait(1200);
        QVERIFY(m_control->isConnected());
        QVERIFY(m_terminal->activity().isEmpty());

        m_terminal->setBehaviour(Behaviour::Silent);
        QTRY_VERIFY_WITH_TIMEOUT(!m_control->isConnected(), 3000);
        QVERIFY2(m_control->lastError().contains(QStringLiteral("sent nothing")), qPrintable(m_control->lastError()));

        QTcpSocket idle;
        idle.connectToHost(QStringLiteral("127.0.0.1"), m_terminal->port());
        QVERIFY(idle.waitForConnected(2000));
        QVERIFY(m_terminal->takeActivity(2).endsWith(QStringLiteral("connected")));
        QVERIFY(idle.waitForDisconnected(3000));

        // Nor does one that keeps sending a byte now and then without proving it.
        m_terminal->setBehaviour(Behaviour::Answer);
        QTcpSocket dribbler;
        dribbler.connectToHost(QStringLiteral("127.0.0.1"), m_terminal->port());
        QVERIFY(dribbler.waitForConnected(2000));
        const QByteArray hello = terminalprotocol::encode(
            {terminalprotocol::MessageType::Hello, 1, {2, 1}, {}, QByteArray(16, 'n')}, terminalprotocol::Version2);
        QElapsedTimer held;
        held.start();
        for (int i = 0; i < hello.size() && dribbler.state() == QAbstractSocket::ConnectedState; ++i) {
            dribbler.write(hello.mid(i, 1)); // a well-formed Hello, a byte every 100 ms
            dribbler.waitForDisconnected(100);
        }
        QCOMPARE(dribbler.state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(held.elapsed() < 2000, qPrintable(QString::number(held.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestTCZKEM)
#include "tst_tczkem.moc"
