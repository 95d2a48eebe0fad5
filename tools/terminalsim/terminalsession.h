#pragma once

#include "terminalprotocol.h"

#include <QDateTime>
#include <QStringList>

// What a simulated terminal does on one link to a host, without any I/O: bytes from the host
// go in, the replies come out, and every thing the host made the terminal do is reported as
// one line in the simulator's output form ("door-open 5", "line 1 0 \"text\"", ...). A
// subscription is reported when it changes the link's event mask, not each time a host
// repeats it.
class TerminalSession
{
public:
    // Replies to every complete request in `bytes`; `screenFlag` is the terminal's answer to
    // QueryScreenFlag. After a broken frame nothing more is answered and failed() is true:
    // the link is then to be closed.
    QByteArray receive(QByteArrayView bytes, int screenFlag, QStringList &actions);
    bool failed() const { return m_reader.failed(); }
    QString error() const { return m_reader.error(); }

    // The event frame of a pass, or nothing when the host has masked pass events out. The
    // number form is the enroll number read as a decimal integer, -1 when it is not one.
    QByteArray pass(const QString &enrollNumber, const QDateTime &at) const;

    // A text as the output lines quote it: in double quotes, with \" \\ and \xHH for control
    // characters.
    static QString quoted(const QString &text);

private:
    terminalprotocol::Message answer(const terminalprotocol::Message &request, int screenFlag, QStringList &actions);

    terminalprotocol::FrameReader m_reader;
    qint32 m_eventMask = -1; // every event until the host subscribes
};
