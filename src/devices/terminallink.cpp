/*
 * Runs on the I/O thread: run builds an event loop and a TerminalLink, and each wake on the
 * commands counter lets runCommands take the queued LinkCommands and open, send or close. Bytes
 * from the socket or serial port go through FrameReader into handle. handle queues passes for the
 * instance's thread and matches replies to the single in-flight call, stepping a connect through
 * the stages Hello, Authenticate, Kept and Up. complete writes the outcome into LinkShared and
 * wakes the caller only if it still waits for that call. close tears the device down without
 * completing anything, while lose also fails the in-flight call. currentBaudRate reads a port's
 * present output speed through termios.
 */
#include "terminallink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace terminalprotocol;

TerminalLink::TerminalLink(LinkShared &shared, Wakeup &passesWaiting)
    : m_shared(shared)
    , m_passesWaiting(passesWaiting)
{
    // The timer is started only once a version 2 link has proved the key, and it is stopped by
    // close.
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &TerminalLink::keepAlive);
}

TerminalLink::~TerminalLink()
{
    if (m_device) {
        // Disconnected before the reset, so closing the device cannot call back into a link being
        // destroyed.
        m_device->disconnect(this);
        m_device.reset(); // closes the socket or port
    }
}

void TerminalLink::run(LinkShared &shared, Wakeup &commandsWaiting, Wakeup &passesWaiting)
{
    QEventLoop loop;
    // The link and every Qt object it makes live on this thread, inside this function.
    TerminalLink link(shared, passesWaiting);
    const auto watch = commandsWaiting.watch([&] {
        // runCommands returns false only when stop was set, and that ends the loop and the thread.
        if (!link.runCommands())
            loop.quit();
    });
    loop.exec(); // commands given before the notifier existed wake it at once
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // sockets closed from their own signals
}

bool TerminalLink::runCommands()
{
    // Swapped out under the lock and run outside it, so callers can queue more commands in the
    // meantime.
    std::deque<LinkCommand> commands;
    bool stop = false;
    {
        std::lock_guard lock(m_shared.mutex);
        stop = m_shared.stop;
        commands.swap(m_shared.commands);
    }
    // On stop, any commands taken with it are dropped.
    if (stop) {
        close();
        return false;
    }
    for (const LinkCommand &command : commands) {
        switch (command.kind) {
        case LinkCommand::OpenNetwork:
        case LinkCommand::OpenSerial:
            // An open completes nothing here: its call ends in handle, in lose, or by the caller's
            // time-out.
            open(command);
            break;
        case LinkCommand::Send:
        case LinkCommand::Notify:
            send(command);
            break;
        case LinkCommand::Close:
            // A Close queued by run after a time-out carries no call that is still waited for, so
            // its completion is ignored.
            close();
            complete(command.call, true);
            break;
        }
    }
    return true;
}

void TerminalLink::open(const LinkCommand &command)
{
    // Closed first, so a reconnect never has two devices at once. A key picks version 2 framing,
    // and no key picks version 1.
    close();
    const quint8 version = command.key.isEmpty() ? Version1 : Version2;
    m_reader = FrameReader(version);
    m_writer = FrameWriter(version);
    m_stage = Stage::Hello;
    m_key = command.key;
    // The host nonce is kept, because challenged needs it for both proofs and both session keys.
    m_hostNonce = command.message.bytes;
    m_authenticateSequence = command.authenticateSequence;
    m_firstRequest = command.firstRequest;
    m_inFlightCall = command.call; // a refused connect fails this call
    m_inFlightSequence = command.message.sequence;
    {
        // Copied when the link opens, so setKeepAlive affects only later connects.
        std::lock_guard lock(m_shared.mutex);
        m_keepAliveMs = m_shared.keepAliveMs;
        m_silenceMs = m_shared.silenceMs;
    }

    if (command.kind == LinkCommand::OpenNetwork) {
        auto *socket = new QTcpSocket;
        m_device.reset(socket);
        // On TCP the Hello waits for the connection, and it is written from the copy of the
        // command captured here.
        connect(socket, &QTcpSocket::connected, this, [this, socket, command] {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            write(command.message);
        });
        // Socket errors and a closed connection both go to lose, which fails the connect or call
        // in flight.
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { lose(socket->errorString()); });
        connect(socket, &QAbstractSocket::disconnected, this,
                [this] { lose(QStringLiteral("the terminal closed the link")); });
        connect(socket, &QIODevice::readyRead, this, &TerminalLink::readAvailable);
        socket->connectToHost(command.where, quint16(command.portOrBaud));
        return;
    }

    auto *port = new QSerialPort(command.where);
    m_device.reset(port);
    // Example: ConnectSerial with rate 0 on a port already set to 9600 gives 9600. A rate that
    // cannot be read gives 0 and leaves Qt's default.
    const int rate = command.portOrBaud > 0 ? command.portOrBaud : currentBaudRate(command.where);
    if (rate > 0)
        port->setBaudRate(rate); // else QSerialPort's own default
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    // A port that will not open fails the connect at once, giving the path and the reason.
    if (!port->open(QIODevice::ReadWrite)) {
        lose(QStringLiteral("%1: %2").arg(command.where, port->errorString()));
        return;
    }
    port->clear(); // whatever a terminal sent before this link is not part of it
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        // errorOccurred can also report NoError; only a real error loses the link.
        if (error != QSerialPort::NoError)
            lose(port->errorString());
    });
    connect(port, &QIODevice::readyRead, this, &TerminalLink::readAvailable);
    // A serial port has no connect step, so the Hello goes out at once.
    write(command.message);
}

void TerminalLink::send(const LinkCommand &command)
{
    if (!m_up && command.kind == LinkCommand::Notify)
        return; // the terminal sends the pass again on its next link
    if (!m_up) {
        // A Send on a down link fails its call at once instead of waiting out the time-out.
        complete(command.call, false, {}, QStringLiteral("no link"));
        return;
    }
    // A Notify is written without becoming the in-flight call, so it never takes the place of a
    // call waiting for its reply.
    if (command.kind == LinkCommand::Notify)
        write(command.message);
    else
        request(command.message, command.call);
}

void TerminalLink::request(const Message &message, quint64 call)
{
    // Only one call is in flight at a time; handle accepts only a reply that carries this
    // sequence.
    m_inFlightCall = call;
    m_inFlightSequence = message.sequence;
    write(message);
}

void TerminalLink::write(const Message &message)
{
    // Every write restarts m_sent, so a keep-alive goes out only after m_keepAliveMs without any
    // host frame.
    m_sent.start();
    if (m_device->write(m_writer.write(message)) < 0)
        lose(m_device->errorString());
}

// Closes the link without failing anything: the caller completes its own call.
void TerminalLink::close()
{
    if (m_device) {
        m_device->disconnect(this);
        // The signals are disconnected before abort, so the abort's own signals cannot come back
        // into lose.
        if (auto *socket = qobject_cast<QAbstractSocket *>(m_device.get()))
            socket->abort();
        else
            m_device->close();
        // We may be inside one of its signals.
        m_device.release()->deleteLater();
    }
    m_keepAliveTimer.stop();
    m_up = false;
    // Nothing in flight remains, so any reply to it is ignored by handle.
    m_inFlightCall = 0;
    m_key.clear();
    std::lock_guard lock(m_shared.mutex);
    // Cleared under the shared mutex, so isConnected and linkVersion read the link as down from
    // now on.
    m_shared.up = false;
    m_shared.version = 0;
}

// The link broke: it is closed and the call waiting on it fails.
void TerminalLink::lose(const QString &why)
{
    // Once the link is closed, a further loss fails nothing.
    if (!m_device)
        return;
    // Saved first, because close clears m_inFlightCall.
    const quint64 call = m_inFlightCall;
    close();
    complete(call, false, {}, why);
}

void TerminalLink::readAvailable()
{
    if (!m_device)
        return;
    // All arriving bytes go to the reader, and the loop takes out every complete frame before it
    // waits again.
    m_reader.append(m_device->readAll());
    Message message;
    for (;;) {
        switch (m_reader.next(message)) {
        case FrameReader::Result::NeedMore:
            return;
        case FrameReader::Result::Unknown:
            // Any whole frame counts as a sign of life for the silence check in keepAlive.
            m_received.start();
            break; // a later protocol's message: skipped
        case FrameReader::Result::Error:
            // A frame the reader cannot parse ends the link and fails the call in flight.
            lose(QStringLiteral("the terminal sent a broken frame (%1)").arg(m_reader.error()));
            return;
        case FrameReader::Result::Message:
            m_received.start();
            handle(message);
            // handle may have closed the link (key not proved, link refused); the bytes left over
            // are then not read.
            if (!m_device)
                return;
            break;
        }
    }
}

void TerminalLink::handle(const Message &message)
{
    if (message.type == MessageType::Pass) {
        if (m_stage == Stage::Hello && m_writer.version() >= Version2)
            return; // cannot happen: the reader takes no sealed frame before the key is proved
        // The terminal sends the passes it kept before it answers the first request.
        const bool kept = m_stage != Stage::Up;
        // The instance's thread is woken only when the queue was empty, because deliverPasses
        // takes every pass queued by then.
        bool first = false;
        {
            std::lock_guard lock(m_shared.mutex);
            first = m_shared.passes.empty();
            m_shared.passes.push_back({message, kept});
            // run's wait loop watches this count to keep a connect alive while kept passes flow.
            if (kept)
                ++m_shared.keptPasses;
        }
        if (first)
            m_passesWaiting.signal();
        return;
    }
    // Requests of the host's own kind, keep-alives and stale replies are ignored.
    const bool answer
        = message.type == MessageType::Reply || (message.type == MessageType::Challenge && m_stage == Stage::Hello);
    // Example: a Reply with sequence 7 while 8 is in flight, or any reply after close, is dropped.
    if (!answer || m_inFlightCall == 0 || message.sequence != m_inFlightSequence)
        return;
    const quint64 call = m_inFlightCall;
    if (message.type == MessageType::Challenge) {
        // A failed proof closes the link and fails the connect, passing the Challenge along as the
        // reply.
        if (!challenged(message)) {
            close();
            complete(call, false, message, QStringLiteral("the terminal did not prove the key"));
        }
        return;
    }
    switch (m_stage) {
    case Stage::Hello:
    case Stage::Authenticate:
        // A version 2 link expects a Challenge, not a Reply, to its Hello. A Reply there, or a
        // status other than Ok at either stage, refuses the link.
        if (Status(message.values.at(0)) != Status::Ok || (m_stage == Stage::Hello && m_writer.version() >= Version2)) {
            close();
            complete(call, false, message,
                     QStringLiteral("the terminal refused the link (status %1)").arg(message.values.at(0)));
            return;
        }
        // A version 1 link is up after its Hello; a version 2 link is up after its Authenticate.
        m_up = true;
        {
            std::lock_guard lock(m_shared.mutex);
            m_shared.up = true;
            m_shared.version = m_writer.version();
        }
        if (m_stage == Stage::Authenticate) {
            // Proved: passes may be acknowledged from now on, and the connect ends with the
            // Reply to the first request, after the passes kept from before the link.
            m_stage = Stage::Kept;
            // The check runs at a quarter of the shorter time, at least 1 ms. Example: 20000 and
            // 60000 give a check every 5000 ms.
            m_keepAliveTimer.start(qMax(1, qMin(m_keepAliveMs, m_silenceMs) / 4));
            // The connect call stays in flight and now waits for the first request's reply.
            m_inFlightSequence = m_firstRequest.sequence;
            write(m_firstRequest);
            return;
        }
        m_stage = Stage::Up;
        break;
    case Stage::Kept:
        m_stage = Stage::Up; // whatever its status: the link is proved already
        break;
    case Stage::Up:
        break;
    }
    // Cleared before completing, so a duplicate of this reply is ignored.
    m_inFlightCall = 0;
    complete(call, true, message);
}

// The terminal's answer to a version 2 Hello: when it proves the key, the host proves it in
// turn and seals everything after that.
bool TerminalLink::challenged(const Message &challenge)
{
    // The Challenge must carry status Ok and version 2. Its bytes hold the terminal's nonce first
    // (NonceSize bytes) and then its proof.
    if (Status(challenge.values.at(0)) != Status::Ok || challenge.values.at(1) != Version2)
        return false;
    const QByteArray terminalNonce = challenge.bytes.first(NonceSize);
    const QByteArrayView terminalProof = QByteArrayView(challenge.bytes).sliced(NonceSize);
    // The terminal's proof must equal the one worked out from the key and both nonces for the
    // terminal's side.
    if (!sameBytes(terminalProof, proof(m_key, Side::Terminal, m_hostNonce, terminalNonce)))
        return false;
    m_stage = Stage::Authenticate;
    // The connect now waits for the Reply to the Authenticate.
    m_inFlightSequence = m_authenticateSequence;
    // The Authenticate is framed before the writer switches to the session key, so it goes out
    // unsealed. Each direction then gets its own session key.
    write(Message{MessageType::Authenticate,
                  m_authenticateSequence,
                  {},
                  {},
                  proof(m_key, Side::Host, m_hostNonce, terminalNonce)});
    m_writer.authenticate(sessionKey(m_key, Side::Host, m_hostNonce, terminalNonce));
    m_reader.authenticate(sessionKey(m_key, Side::Terminal, m_hostNonce, terminalNonce));
    return true;
}

void TerminalLink::keepAlive()
{
    if (!m_up)
        return;
    // Silence is checked before sending, so a terminal silent for m_silenceMs is lost even when
    // the host has been writing.
    if (m_received.hasExpired(m_silenceMs))
        lose(QStringLiteral("the terminal sent nothing for %1 ms").arg(m_silenceMs));
    else if (m_sent.hasExpired(m_keepAliveMs))
        write(Message{MessageType::KeepAlive, 0, {}, {}, {}});
}

void TerminalLink::complete(quint64 call, bool ok, const Message &reply, const QString &error)
{
    std::lock_guard lock(m_shared.mutex);
    // The error is recorded even when no caller waits any more, so lastError still explains a late
    // loss.
    if (!error.isEmpty())
        m_shared.lastError = error;
    // Call 0, a call other than the one being waited for, or a call already completed changes
    // nothing.
    if (call == 0 || call != m_shared.call || m_shared.done)
        return; // the caller has given up on it
    m_shared.done = true;
    m_shared.ok = ok;
    m_shared.reply = reply;
    // Wakes the caller blocked in TCZKEM::run.
    m_shared.changed.notify_all();
}

int currentBaudRate(const QString &devicePath)
{
    // Maps termios speed codes to rates; a speed not listed leaves 0.
    static constexpr struct
    {
        speed_t speed;
        int rate;
    } rates[] = {
        {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},         {B150, 150},
        {B200, 200},         {B300, 300},         {B600, 600},         {B1200, 1200},       {B1800, 1800},
        {B2400, 2400},       {B4800, 4800},       {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
        {B57600, 57600},     {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
        {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
        {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000}, {B3500000, 3500000}, {B4000000, 4000000},
    };
    // Opened read-only, non-blocking and without becoming the controlling terminal, only to read
    // the settings; it is closed again below.
    const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    termios settings{};
    int rate = 0;
    if (::tcgetattr(fd, &settings) == 0) {
        // The output speed is used; a device that cannot be opened or read gives 0.
        const speed_t speed = ::cfgetospeed(&settings);
        for (const auto &r : rates) {
            if (r.speed == speed)
                rate = r.rate;
        }
    }
    ::close(fd);
    return rate;
}
