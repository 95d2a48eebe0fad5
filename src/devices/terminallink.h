#pragma once

#include "terminalprotocol.h"
#include "wakeup.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

// The inside of TCZKEM: the link to one terminal, run on a private I/O thread. Nothing here is
// used outside tczkem.cpp.

// What a caller asks of the I/O thread.
struct LinkCommand
{
    enum Kind {
        OpenNetwork,
        OpenSerial,
        Send,   // a request, answered by a reply
        Notify, // a message that is not answered; sent only on a link that is up
        Close,
    };
    Kind kind = Close;
    quint64 call = 0;                  // the call waiting for it; completed with this number
    QString where;                     // host name or address, or serial device path
    int portOrBaud = 0;                // TCP port, or baud rate (0: keep the port's rate)
    terminalprotocol::Message message; // Send, Notify: the message; Open*: the Hello
    // Open* with a key: a version 2 link, whose Authenticate goes with this sequence number,
    // and then this request, whose Reply ends the passes the terminal kept from before the
    // link (it sends them first of all).
    QByteArray key;
    quint16 authenticateSequence = 0;
    terminalprotocol::Message firstRequest;
};

// A pass as it came off the link: `kept` when it came before the Reply that ends the start of
// a version 2 link, so it was swiped, as far as the host can tell, while no host was linked.
struct LinkPass
{
    terminalprotocol::Message message;
    bool kept = false;
};

// Everything the calling threads and the I/O thread share, under one std::mutex.
struct LinkShared
{
    std::mutex mutex;
    std::condition_variable changed;

    std::deque<LinkCommand> commands;
    bool stop = false; // the I/O thread is to close the link and end

    bool up = false;    // a terminal has answered Hello (and proved the key) and the link has not been lost since
    quint8 version = 0; // of the link that is up

    // The one call in progress (calls are serialised by the caller).
    quint64 call = 0;
    bool done = false;
    bool ok = false;
    terminalprotocol::Message reply;

    std::vector<LinkPass> passes; // not yet raised on the owner's thread
    // Kept passes taken so far: a connect whose terminal is still sending them is not given up.
    quint64 keptPasses = 0;
    QString lastError;

    // Keep-alive of version 2 links, read when a link opens.
    int keepAliveMs = terminalprotocol::KeepAliveMs;
    int silenceMs = terminalprotocol::LinkSilenceMs;
};

// Lives on the I/O thread and owns the socket or serial port there.
class TerminalLink : public QObject
{
    Q_OBJECT
public:
    // `passesWaiting` is signalled when passes are added to the shared list.
    TerminalLink(LinkShared &shared, Wakeup &passesWaiting);
    ~TerminalLink() override;

    // Runs the commands waiting in the shared state; false once the thread is to end.
    bool runCommands();

    // The I/O thread's body: an event loop that runs commands whenever `commandsWaiting` is
    // signalled, until the shared state asks it to stop.
    static void run(LinkShared &shared, Wakeup &commandsWaiting, Wakeup &passesWaiting);

private:
    // Where the link is in its start.
    enum class Stage {
        Hello,        // the Hello is on the wire
        Authenticate, // version 2: the host's proof is on the wire
        Kept,         // version 2: proved; the first request is on the wire and kept passes come
        Up,
    };

    void open(const LinkCommand &command);
    void send(const LinkCommand &command);
    void close();
    void lose(const QString &why);
    void readAvailable();
    void handle(const terminalprotocol::Message &message);
    bool challenged(const terminalprotocol::Message &challenge);
    void write(const terminalprotocol::Message &message);
    void request(const terminalprotocol::Message &message, quint64 call);
    void keepAlive();
    void complete(quint64 call, bool ok, const terminalprotocol::Message &reply = {}, const QString &error = {});

    LinkShared &m_shared;
    Wakeup &m_passesWaiting;
    std::unique_ptr<QIODevice> m_device;
    terminalprotocol::FrameReader m_reader;
    terminalprotocol::FrameWriter m_writer;
    Stage m_stage = Stage::Hello;
    bool m_up = false;

    // Version 2: what the start of the link needs.
    QByteArray m_key;
    QByteArray m_hostNonce;
    quint16 m_authenticateSequence = 0;
    terminalprotocol::Message m_firstRequest;

    // The request on the wire, answered by a Reply with its sequence number.
    quint64 m_inFlightCall = 0;
    quint16 m_inFlightSequence = 0;

    QTimer m_keepAliveTimer;
    QElapsedTimer m_sent;
    QElapsedTimer m_received;
    int m_keepAliveMs = terminalprotocol::KeepAliveMs;
    int m_silenceMs = terminalprotocol::LinkSilenceMs;
};

// The rate a serial device is set to now, 0 when it cannot be read.
int currentBaudRate(const QString &devicePath);
