/*
 * Implements the terminal control on top of TerminalLink. Each public call takes the call mutex,
 * builds a LinkCommand and gives it to run. run starts the I/O thread on first use, queues the
 * command in m_shared, wakes that thread and waits on the condition variable until the command is
 * done or the time runs out. open prepares the Hello, and with a key also the Authenticate
 * sequence and the first ReadValue. request checks a Reply's status in values[0] and its answer in
 * values[1]. Passes gathered by the I/O thread come back through m_passesWaiting and are raised as
 * signals by deliverPasses on the instance's own thread.
 */
#include "tczkem.h"

#include "serialportname.h"

#include <QDateTime>
#include <QPointer>
#include <QSocketNotifier>

#include <chrono>

using namespace terminalprotocol;

// The passes watch is made on the thread that builds the instance, so deliverPasses and every
// signal it raises run on that thread.
TCZKEM::TCZKEM(QObject *parent)
    : IZKEM(parent)
    , m_passesWatch(m_passesWaiting.watch([this] { deliverPasses(); }))
{}

TCZKEM::~TCZKEM()
{
    // The call mutex first waits out any call in progress. stop is then set under the shared mutex
    // and the I/O thread is woken, so its runCommands closes the link and quits its loop, and join
    // returns.
    std::lock_guard call(m_callMutex);
    if (m_io.started()) {
        {
            std::lock_guard lock(m_shared.mutex);
            m_shared.stop = true;
        }
        m_commandsWaiting.signal();
        m_io.join(); // the link closes as the thread ends
    }
}

qint64 TCZKEM::controlVersionValue()
{
    // Only ReadSdkVersion is called, so no connect is made and no I/O thread is started for this
    // temporary instance.
    TCZKEM control;
    QString version;
    control.ReadSdkVersion(version);
    return zkemVersionValue(version);
}

void TCZKEM::setTimeouts(int connectMs, int callMs)
{
    // Under the call mutex, so a call in progress keeps the time-out it started with; the new
    // values apply from the next call.
    std::lock_guard call(m_callMutex);
    m_connectTimeout = connectMs;
    m_callTimeout = callMs;
}

void TCZKEM::setKey(const QByteArray &key)
{
    std::lock_guard call(m_callMutex);
    m_key = key;
}

void TCZKEM::setKeepAlive(int sendMs, int silenceMs)
{
    // Read by TerminalLink::open when a link opens, so only later connects use these values.
    std::lock_guard lock(m_shared.mutex);
    m_shared.keepAliveMs = sendMs;
    m_shared.silenceMs = silenceMs;
}

int TCZKEM::linkVersion() const
{
    std::lock_guard lock(m_shared.mutex);
    // Reports 0 whenever the link is down, even if a version number is still stored.
    return m_shared.up ? m_shared.version : 0;
}

QString TCZKEM::lastError() const
{
    std::lock_guard lock(m_shared.mutex);
    return m_shared.lastError;
}

bool TCZKEM::isConnected() const
{
    std::lock_guard lock(m_shared.mutex);
    return m_shared.up;
}

bool TCZKEM::ReadSdkVersion(QString &version)
{
    version = QString::fromLatin1(SdkVersion);
    return true;
}

bool TCZKEM::ConnectNetwork(const QString &address, int port)
{
    std::lock_guard call(m_callMutex);
    // Checked before anything is queued, so a bad port starts no thread and only sets lastError.
    if (port < 1 || port > 65535) {
        fail(QStringLiteral("TCP port %1 is out of range").arg(port));
        return false;
    }
    LinkCommand command;
    command.kind = LinkCommand::OpenNetwork;
    command.where = address.trimmed();
    command.portOrBaud = port;
    // A network connect always sends machine number 1 in its Hello.
    return open(command, 1);
}

bool TCZKEM::ConnectSerial(const QString &port, int machineNumber, int baudRate)
{
    std::lock_guard call(m_callMutex);
    LinkCommand command;
    command.kind = LinkCommand::OpenSerial;
    command.where = serialDevicePath(port);
    // An unusable port name fails here without reaching the I/O thread.
    if (command.where.isEmpty()) {
        fail(QStringLiteral("\"%1\" names no serial port").arg(port));
        return false;
    }
    // A negative rate becomes 0, which TerminalLink::open takes as "keep the rate the port already
    // has".
    command.portOrBaud = qMax(baudRate, 0);
    return open(command, machineNumber);
}

void TCZKEM::CloseLink()
{
    std::lock_guard call(m_callMutex);
    // A control that never connected has nothing to close. Otherwise the Close is completed by the
    // I/O thread, and its result is ignored.
    if (!m_io.started())
        return;
    LinkCommand command;
    command.kind = LinkCommand::Close;
    run(command, m_callTimeout, nullptr);
}

bool TCZKEM::ReadDeviceValue(int machineNumber, int item, int &value)
{
    // Zeroed first, so every failure leaves 0.
    value = 0;
    qint32 answer = 0;
    if (!request(MessageType::ReadValue, {machineNumber, item}, {}, &answer))
        return false;
    value = answer;
    return true;
}

bool TCZKEM::SubscribeEvents(int machineNumber, int eventMask)
{
    return request(MessageType::Subscribe, {machineNumber, eventMask});
}

bool TCZKEM::OpenDoor(int machineNumber, int triggerTime)
{
    return request(MessageType::OpenDoor, {machineNumber, triggerTime});
}

bool TCZKEM::PlaySound(int sound)
{
    return request(MessageType::PlaySound, {sound});
}

bool TCZKEM::ClearScreen()
{
    return request(MessageType::ClearScreen, {});
}

bool TCZKEM::WriteScreenLine(int row, int column, const QString &text)
{
    return request(MessageType::WriteLine, {row, column}, text);
}

int TCZKEM::QueryScreenFlag(int machineNumber)
{
    // A failed call also gives 0, the same as a flag of 0.
    qint32 flag = 0;
    return request(MessageType::QueryScreenFlag, {machineNumber}, {}, &flag) ? flag : 0;
}

bool TCZKEM::EndMessage(int value)
{
    return request(MessageType::EndMessage, {value});
}

bool TCZKEM::EndSession(int value)
{
    return request(MessageType::EndSession, {value});
}

bool TCZKEM::AcknowledgePass(quint32 passNumber)
{
    // Not under the call mutex: an acknowledgement never waits behind a slow call.
    std::lock_guard lock(m_shared.mutex);
    // Checked under the shared mutex, not the call mutex. If the link drops after this check,
    // TerminalLink::send drops the Notify silently.
    if (!m_shared.up || m_shared.version < Version2)
        return false;
    LinkCommand command;
    command.kind = LinkCommand::Notify;
    // Sequence 0 is the mark that nextSequence never hands out, so no reply can be matched to it.
    command.message = Message{MessageType::AcknowledgePass, 0, {qint32(passNumber)}, {}, {}};
    m_shared.commands.push_back(std::move(command));
    m_commandsWaiting.signal();
    return true;
}

// On the instance's own thread.
void TCZKEM::deliverPasses()
{
    std::vector<LinkPass> passes;
    {
        std::lock_guard lock(m_shared.mutex);
        // The whole queue is taken at once, so the I/O thread can keep adding passes while the
        // signals below run.
        passes.swap(m_shared.passes);
    }
    const QPointer<TCZKEM> self(this); // a handler may release the instance
    for (const auto &[pass, kept] : passes) {
        // For this kind of pass, v[0] is the pass number, v[5..7] the year, month and day, and
        // v[8..10] the hour, minute and second. A month of 0, for example, makes readAt invalid.
        if (pass.values.size() == 12) { // version 2: numbered
            const QList<qint32> &v = pass.values;
            // Invalid when the terminal's clock gave no date and time.
            const QDate day(v[5], v[6], v[7]);
            const QTime time(v[8], v[9], v[10]);
            const QDateTime readAt = day.isValid() && time.isValid() ? QDateTime(day, time) : QDateTime();
            // kept was set by the I/O thread when the pass arrived before the link reached its Up
            // stage.
            if (kept)
                Q_EMIT OnKeptPass(this, pass.text, quint32(v[0]), readAt);
            else
                Q_EMIT OnNumberedPass(this, pass.text, quint32(v[0]), readAt);
            // Returning here drops the rest of this batch, because it lives only in the local
            // vector.
            if (!self)
                return;
            continue;
        }
        // A pass of a version 1 link: the first signal gets v[0] to v[9], and the second gets the
        // text and v[1] to v[10].
        const QList<qint32> &v = pass.values;
        Q_EMIT OnAttTransaction(this, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
        if (!self)
            return;
        Q_EMIT OnAttTransactionEx(this, pass.text, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
        if (!self)
            return;
    }
}

// Under m_callMutex.
bool TCZKEM::open(LinkCommand command, int machineNumber)
{
    // Without a key, the Hello carries Version1 and the machine number and no nonce. With a key,
    // the Hello carries a fresh nonce, and sequences are reserved for the Authenticate and for the
    // first ReadValue (Hello n, Authenticate n+1, ReadValue n+2). The I/O thread then sends them
    // without asking back.
    if (m_key.isEmpty()) {
        command.message = Message{MessageType::Hello, nextSequence(), {Version1, machineNumber}, {}, {}};
    } else {
        command.message = Message{MessageType::Hello, nextSequence(), {Version2, machineNumber}, {}, newNonce()};
        command.key = m_key;
        command.authenticateSequence = nextSequence();
        // The Reply to this ReadValue ends a version 2 connect, and it comes only after the
        // terminal's kept passes.
        const qint32 item = command.kind == LinkCommand::OpenNetwork ? ItemNetworkLink : ItemSerialLink;
        command.firstRequest = Message{MessageType::ReadValue, nextSequence(), {machineNumber, item}, {}, {}};
    }
    return run(std::move(command), m_connectTimeout, nullptr);
}

bool TCZKEM::request(MessageType type, const QList<qint32> &values, const QString &text, qint32 *value)
{
    std::lock_guard call(m_callMutex);
    // No command is queued while the link is down, so this fails without waiting.
    if (!isConnected())
        return false; // a link that is down fails at once
    LinkCommand command;
    command.kind = LinkCommand::Send;
    command.message = Message{type, nextSequence(), values, text, {}};
    Message reply;
    if (!run(std::move(command), m_callTimeout, &reply))
        return false;
    // The value is written before the status is checked; the callers here use it only when true is
    // returned.
    if (value)
        *value = reply.values.at(1);
    if (Status(reply.values.at(0)) != Status::Ok) {
        // The type is printed as two hex digits, so type 5 reads "0x05".
        fail(QStringLiteral("the terminal refused message 0x%1 (status %2)")
                 .arg(int(type), 2, 16, QChar(u'0'))
                 .arg(reply.values.at(0)));
        return false;
    }
    return true;
}

// Hands one command to the I/O thread and waits for it to be completed. Under m_callMutex.
bool TCZKEM::run(LinkCommand command, int timeoutMs, Message *reply)
{
    // The first call of any kind starts the I/O thread, which runs TerminalLink::run until stop is
    // set.
    if (!m_io.started())
        m_io.start([this] { TerminalLink::run(m_shared, m_commandsWaiting, m_passesWaiting); });
    // The I/O thread frees what it is given, so it must share no text with the caller's: Qt
    // drops a shared text's last reference inside its own code (a query's row, say), where
    // ThreadSanitizer cannot see the count that orders the two threads.
    command.where.detach();
    command.key.detach();
    command.message.text.detach();
    std::unique_lock lock(m_shared.mutex);
    // Call numbers only grow, so complete can tell a late answer to an abandoned call from the one
    // now being waited for.
    command.call = ++m_lastCall;
    m_shared.call = command.call;
    // Reset before the command is pushed, so a done flag left by an earlier call cannot end this
    // wait.
    m_shared.done = false;
    m_shared.ok = false;
    m_shared.commands.push_back(std::move(command));
    m_commandsWaiting.signal();

    bool answered = false;
    // Each wait lasts up to timeoutMs. Example: with 4000 ms, if kept passes arrived during the
    // first 4000 ms, a second wait starts, and the first window in which no new kept pass arrives
    // ends the call.
    for (quint64 kept = m_shared.keptPasses;; kept = m_shared.keptPasses) {
        answered
            = m_shared.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_shared.done; });
        // A terminal still sending the passes it kept (many, on a slow line) is alive: its
        // connect is not given up while they keep coming.
        if (answered || m_shared.keptPasses == kept)
            break;
    }
    // From here on, complete ignores anything for this call.
    m_shared.call = 0;
    if (answered) {
        if (reply)
            *reply = m_shared.reply;
        return m_shared.ok;
    }
    // A terminal that does not answer counts as lost: close the link, and let every later call
    // see it down at once.
    m_shared.lastError = QStringLiteral("the terminal did not answer within %1 ms").arg(timeoutMs);
    // Set here rather than by the I/O thread, so a call made right after this one already sees the
    // link as down.
    m_shared.up = false;
    m_shared.commands.push_back(LinkCommand{LinkCommand::Close, 0, {}, 0, {}, {}, 0, {}});
    m_commandsWaiting.signal();
    return false;
}

quint16 TCZKEM::nextSequence()
{
    // After 65535 the sequence goes to 1, skipping 0.
    if (++m_sequence == 0)
        m_sequence = 1; // 0 marks events
    return m_sequence;
}

void TCZKEM::fail(const QString &why)
{
    // Only records the reason; the caller returns the failure itself.
    std::lock_guard lock(m_shared.mutex);
    m_shared.lastError = why;
}
