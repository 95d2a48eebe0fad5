#pragma once

#include "izkem.h"
#include "terminallink.h"
#include "worker.h"

#include <memory>
#include <mutex>

// The terminal control over the project's terminal protocol (docs/terminal-protocol.md): on TCP
// for ConnectNetwork, on a serial port for ConnectSerial.
//
// Threads. The socket or serial port lives on a private I/O thread of the instance (a
// std::thread running its own Qt event loop), started by the first connect; it reads all the
// time, so passes arrive whether or not a call is running. An operation may be called from any
// thread: it takes the instance's call mutex for its whole length (so calls from the connection
// worker, the command queues and the UI thread run one after another), puts its request in
// the state both sides share under one std::mutex, wakes the I/O thread and waits on a
// condition variable for the answer or the time-out. No Qt object is used by two threads: the
// threads wake each other only through eventfd counters watched by socket notifiers, one for
// commands on the I/O thread and one for passes on the instance's own thread, where
// OnAttTransaction and OnAttTransactionEx are raised (both, for every pass of a version 1
// link; the host listens to the one its version rule names), or, for a pass of a version 2
// link, OnKeptPass when it came before the connect's end (the terminal kept it from before
// the link) and OnNumberedPass after. So every hand-over is one ThreadSanitizer can follow.
//
// Protocol version. With a key (setKey) every connect asks for a version 2 link: terminal
// and host prove to each other that they hold the key, every frame after that is sealed,
// and passes come numbered, to be acknowledged (AcknowledgePass). The connect ends with the
// Reply to a ReadValue of the link item, which the terminal sends only after the passes it
// kept from before the link: those are the kept ones. A terminal that does not
// prove the key, or speaks only version 1, is not linked. Without a key the link is of
// version 1: unprotected, for the terminals of a site that has set no key.
//
// Time-outs. A connect that is not answered within the connect time-out, or a call that is
// not answered within the call time-out, fails and closes the link: a terminal that stops
// answering counts as lost, so ReadDeviceValue gives 0 and the next connect starts afresh.
// A connect whose terminal is still sending kept passes waits on while they keep coming within
// the connect time-out of each other: a slow line may carry minutes of them.
// Calls on a link that is down fail at once. A caller waits at most for the call in progress
// and then for its own.
//
// The instance must be destroyed on its own thread, after every other thread has stopped
// calling it; destruction closes the link and ends the I/O thread.
class TCZKEM final : public IZKEM
{
    Q_OBJECT
public:
    static constexpr const char *SdkVersion = "6.1.0.0";
    static constexpr int DefaultConnectTimeout = 4000; // ms, TCP connect and Hello
    static constexpr int DefaultCallTimeout = 3000;    // ms, one request and its reply

    explicit TCZKEM(QObject *parent = nullptr);
    ~TCZKEM() override;

    // The control version value the programs work out once at their start: a temporary
    // instance is asked for its version text.
    static qint64 controlVersionValue();

    void setTimeouts(int connectMs, int callMs);
    // The terminal's key (the site's text as UTF-8), for the connects from now on; empty:
    // version 1 links.
    void setKey(const QByteArray &key);
    // Keep-alive of version 2 links, for the connects from now on (tests shorten it).
    void setKeepAlive(int sendMs, int silenceMs);
    // The protocol version of the link that is up, 0 when none is.
    int linkVersion() const;
    // Why the last connect or call failed, for logs and messages.
    QString lastError() const;
    bool isConnected() const;

    bool ReadSdkVersion(QString &version) override;
    bool ConnectNetwork(const QString &address, int port) override;
    bool ConnectSerial(const QString &port, int machineNumber, int baudRate) override;
    void CloseLink() override;
    bool ReadDeviceValue(int machineNumber, int item, int &value) override;
    bool SubscribeEvents(int machineNumber, int eventMask) override;
    bool OpenDoor(int machineNumber, int triggerTime) override;
    bool PlaySound(int sound) override;
    bool ClearScreen() override;
    bool WriteScreenLine(int row, int column, const QString &text) override;
    int QueryScreenFlag(int machineNumber) override;
    bool EndMessage(int value) override;
    bool EndSession(int value) override;
    // Does not wait: the acknowledgement goes out on the link that is up, after what is
    // already on its way. False when no version 2 link is up; the terminal then sends the
    // pass again on its next link.
    bool AcknowledgePass(quint32 passNumber) override;

private:
    void deliverPasses();

    bool open(LinkCommand command, int machineNumber);
    bool request(terminalprotocol::MessageType type, const QList<qint32> &values, const QString &text = {},
                 qint32 *value = nullptr);
    bool run(LinkCommand command, int timeoutMs, terminalprotocol::Message *reply);
    quint16 nextSequence();
    void fail(const QString &why);

    std::mutex m_callMutex; // held for the whole of one operation
    mutable LinkShared m_shared;
    Wakeup m_commandsWaiting;
    Wakeup m_passesWaiting;
    std::unique_ptr<QSocketNotifier> m_passesWatch;
    // Under m_callMutex:
    Worker m_io;
    quint64 m_lastCall = 0;
    quint16 m_sequence = 0;
    int m_connectTimeout = DefaultConnectTimeout;
    int m_callTimeout = DefaultCallTimeout;
    QByteArray m_key;
};
