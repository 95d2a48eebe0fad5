#pragma once

#include "terminalprotocol.h"

#include <QDateTime>
#include <QStringList>

// What a simulated terminal does on one link to a host, without any I/O: bytes from the host
// go in, the replies come out, and every thing the host made the terminal do is reported as
// one line in the simulator's output form ("door-open 5", "line 1 0 \"text\"", ...). A
// subscription is reported when it changes the link's event mask, not each time a host
// repeats it.
//
// A terminal without a key speaks version 1 only. A terminal with a key speaks version 2
// only: it answers a version 1 Hello with status 4 and the Hello of a later version with
// status 3 (both in a version 1 frame), proves its key, and does nothing for a host until
// the host has proved the key too. A link that is to end says so with closing().
class TerminalSession
{
public:
    // What the terminal is like now, as the host's requests find it.
    struct Terminal
    {
        int screenFlag = 0;      // the answer to QueryScreenFlag
        bool doorJammed = false; // OpenDoor cannot trigger the door
    };
    struct Received
    {
        QByteArray replies;
        QStringList actions;
        QList<quint32> acknowledged; // pass numbers the host acknowledged
        // The host proved the key with these bytes. What came after the Authenticate is
        // left unread: the caller sends the passes it keeps and then calls receive() again.
        bool authenticated = false;
    };

    explicit TerminalSession(const QByteArray &key = {});

    Received receive(QByteArrayView bytes, const Terminal &terminal);
    Received receive(QByteArrayView bytes) { return receive(bytes, Terminal()); }
    // The link is to be closed: a broken frame, or a host that did not prove the key.
    bool closing() const { return m_closing || m_reader.failed(); }
    QString error() const { return m_reader.failed() ? m_reader.error() : m_closeReason; }
    bool authenticated() const { return m_state == State::Authenticated; }
    quint8 version() const { return m_writer.version(); }

    // The event frame of a pass, or nothing when the host has masked pass events out or, on a
    // version 2 link, has not proved the key. The number form is the enroll number read as a
    // decimal integer, -1 when it is not one; version 2 frames carry the pass number first.
    QByteArray pass(quint32 number, const QString &enrollNumber, const QDateTime &at);
    QByteArray keepAlive();

    // A text as the output lines quote it: in double quotes, with \" \\ and \xHH for control
    // characters.
    static QString quoted(const QString &text);

private:
    enum class State { Hello, Challenged, Authenticated };

    terminalprotocol::Message answer(const terminalprotocol::Message &request, const Terminal &terminal,
                                     Received &received);
    terminalprotocol::Message handshake(const terminalprotocol::Message &request);
    void close(const QString &why);

    QByteArray m_key;
    terminalprotocol::FrameReader m_reader;
    terminalprotocol::FrameWriter m_writer;
    State m_state = State::Hello;
    QByteArray m_hostNonce;
    QByteArray m_nonce;
    bool m_closing = false;
    QString m_closeReason;
    qint32 m_eventMask = -1; // every event until the host subscribes
};
