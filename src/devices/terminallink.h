#pragma once

#include "terminalprotocol.h"
#include "wakeup.h"

#include <QObject>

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
    enum Kind { OpenNetwork, OpenSerial, Send, Close };
    Kind kind = Close;
    quint64 call = 0;                  // the call waiting for it; completed with this number
    QString where;                     // host name or address, or serial device path
    int portOrBaud = 0;                // TCP port, or baud rate (0: keep the port's rate)
    terminalprotocol::Message message; // Send: the request; Open*: the Hello
};

// Everything the calling threads and the I/O thread share, under one std::mutex.
struct LinkShared
{
    std::mutex mutex;
    std::condition_variable changed;

    std::deque<LinkCommand> commands;
    bool stop = false; // the I/O thread is to close the link and end

    bool up = false; // a terminal has answered Hello and the link has not been lost since

    // The one call in progress (calls are serialised by the caller).
    quint64 call = 0;
    bool done = false;
    bool ok = false;
    terminalprotocol::Message reply;

    std::vector<terminalprotocol::Message> passes; // not yet raised on the owner's thread
    QString lastError;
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
    void open(const LinkCommand &command);
    void send(const LinkCommand &command);
    void close();
    void lose(const QString &why);
    void readAvailable();
    void handle(const terminalprotocol::Message &message);
    void write(const terminalprotocol::Message &message, quint64 call, bool hello);
    void complete(quint64 call, bool ok, const terminalprotocol::Message &reply = {}, const QString &error = {});

    LinkShared &m_shared;
    Wakeup &m_passesWaiting;
    std::unique_ptr<QIODevice> m_device;
    terminalprotocol::FrameReader m_reader;
    bool m_up = false;

    // The request on the wire, answered by a Reply with its sequence number.
    quint64 m_inFlightCall = 0;
    quint16 m_inFlightSequence = 0;
    bool m_inFlightHello = false;
};

// The rate a serial device is set to now, 0 when it cannot be read.
int currentBaudRate(const QString &devicePath);
