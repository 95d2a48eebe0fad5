/*
 * Plays the terminal side of one link without I/O. receive() feeds bytes to a FrameReader and
 * turns each complete frame into replies (through a FrameWriter), actions and acknowledged pass
 * numbers. A keyed session first goes through handshake(): Hello, then Challenged, then
 * Authenticated. Only after that does it pass requests to answer(), and at that step its reader
 * and writer take separate session keys. Once close() is called or the reader fails, receive(),
 * pass() and keepAlive() return nothing.
 */
#include "terminalsession.h"

#include <QtEndian>

using namespace terminalprotocol;

TerminalSession::TerminalSession(const QByteArray &key)
    : m_key(key)
    , m_reader(key.isEmpty() ? Version1 : FrameReader::AnyVersion)
    , m_writer(Version1)
{}

void TerminalSession::close(const QString &why)
{
    m_closing = true;
    m_closeReason = why;
}

TerminalSession::Received TerminalSession::receive(QByteArrayView bytes, const Terminal &terminal)
{
    Received received;
    if (closing())
        return received;
    // A keyed terminal that is offered a later version than its own says which it speaks, in
    // the frame every version can read, instead of taking the Hello for a broken frame.
    if (!m_key.isEmpty() && m_reader.version() == FrameReader::AnyVersion && bytes.size() >= HeaderSize1
        && quint8(bytes[0]) == Sync1 && quint8(bytes[1]) == Sync2 && quint8(bytes[2]) > Version2) {
        received.replies
            = encode(reply(qFromBigEndian<quint16>(bytes.data() + 4), Status::UnsupportedVersion, Version2));
        close(QStringLiteral("the host speaks version %1").arg(quint8(bytes[2])));
        return received;
    }
    m_reader.append(bytes);
    Message message;
    // Frames are taken one by one until the reader needs more bytes, fails, or the session closes.
    while (!closing()) {
        switch (m_reader.next(message)) {
        case FrameReader::Result::NeedMore:
        // On Error the reader has failed, so closing() is now true and the caller drops the link.
        case FrameReader::Result::Error:
            return received;
        case FrameReader::Result::Unknown:
            // On a keyed link before authentication, an unknown type ends the link; otherwise it
            // gets an UnknownMessage reply.
            if (m_state != State::Authenticated && !m_key.isEmpty()) {
                close(QStringLiteral("a request before the key was proved"));
                return received;
            }
            received.replies += m_writer.write(reply(message.sequence, Status::UnknownMessage));
            break;
        case FrameReader::Result::Message:
            // The writer follows the version the reader settled on, so a version 2 Hello moves the
            // replies to version 2 frames.
            if (m_writer.version() != m_reader.version())
                m_writer = FrameWriter(m_reader.version());
            if (!m_key.isEmpty() && m_state != State::Authenticated) {
                const Message answer = handshake(message);
                // Only the failing case of handshake() returns no values; it has already closed
                // the session, so the loop ends.
                if (!answer.values.isEmpty()) {
                    received.replies += m_writer.write(answer);
                    if (m_state == State::Authenticated) {
                        // The kept passes go right after this Reply, before anything else
                        // is answered: what follows waits in the reader for the next call.
                        received.authenticated = true;
                        return received;
                    }
                }
                break;
            }
            if (message.type == MessageType::AcknowledgePass) {
                // The first value of an AcknowledgePass is the pass number.
                received.acknowledged << quint32(message.values.at(0));
                break;
            }
            // A keep-alive needs no answer; the caller's timers already saw the bytes arrive.
            if (message.type == MessageType::KeepAlive)
                break;
            received.replies += m_writer.write(answer(message, terminal, received));
            break;
        }
    }
    return received;
}

// The steps of a version 2 link before the host has proved the key. Gives the message to
// send, or a message without values when nothing is sent.
Message TerminalSession::handshake(const Message &request)
{
    if (m_state == State::Hello && request.type == MessageType::Hello) {
        // The KeyRequired reply goes out through the version 1 writer before the link ends.
        if (m_reader.version() == Version1) {
            close(QStringLiteral("a version 1 link to a terminal with a key"));
            return reply(request.sequence, Status::KeyRequired, Version2);
        }
        if (request.values.at(0) != Version2) {
            close(QStringLiteral("Hello of version %1").arg(request.values.at(0)));
            // The refusal keeps the Challenge's shape, with a zero-filled field of the usual
            // nonce-plus-proof size.
            return Message{MessageType::Challenge,
                           request.sequence,
                           {qint32(Status::UnsupportedVersion), Version2},
                           {},
                           QByteArray(NonceSize + ProofSize, '\0')};
        }
        // The host's nonce arrives with its Hello. The terminal's proof is made from both nonces
        // and the key.
        m_hostNonce = request.bytes;
        m_nonce = newNonce();
        m_state = State::Challenged;
        return Message{MessageType::Challenge,
                       request.sequence,
                       {qint32(Status::Ok), Version2},
                       QStringLiteral("sorvani-terminal-sim"),
                       m_nonce + proof(m_key, Side::Terminal, m_hostNonce, m_nonce)};
    }
    // An Authenticate is accepted only after a Challenge, and only with the expected host proof.
    if (m_state == State::Challenged && request.type == MessageType::Authenticate
        && sameBytes(request.bytes, proof(m_key, Side::Host, m_hostNonce, m_nonce))) {
        m_state = State::Authenticated;
        // Each direction gets its own session key, derived for its side from the same key and
        // nonces.
        m_reader.authenticate(sessionKey(m_key, Side::Host, m_hostNonce, m_nonce));
        m_writer.authenticate(sessionKey(m_key, Side::Terminal, m_hostNonce, m_nonce));
        return reply(request.sequence, Status::Ok);
    }
    // A host that does not prove the key gets no answer, only the end of the link.
    close(request.type == MessageType::Authenticate ? QStringLiteral("the host's proof is wrong")
                                                    : QStringLiteral("a request before the key was proved"));
    return {};
}

Message TerminalSession::answer(const Message &request, const Terminal &terminal, Received &received)
{
    QStringList &actions = received.actions;
    const QList<qint32> &v = request.values;
    switch (request.type) {
    case MessageType::Hello:
        if (v[0] != Version1)
            return reply(request.sequence, Status::UnsupportedVersion, Version1);
        return reply(request.sequence, Status::Ok, Version1, QStringLiteral("sorvani-terminal-sim"));
    case MessageType::ReadValue:
        // Only the two link items are known, and both read as 1.
        if (v[1] != ItemNetworkLink && v[1] != ItemSerialLink)
            return reply(request.sequence, Status::UnknownItem);
        return reply(request.sequence, Status::Ok, 1);
    case MessageType::Subscribe:
        // Hosts subscribe again with every probe; only a new mask is worth a line.
        if (v[1] != m_eventMask)
            actions << QStringLiteral("subscribe %1").arg(v[1]);
        m_eventMask = v[1];
        break;
    case MessageType::OpenDoor:
        // A jammed door is reported as "door-not-opened T" and answered with DoorNotOpened instead
        // of Ok.
        if (terminal.doorJammed) {
            actions << QStringLiteral("door-not-opened %1").arg(v[1]);
            return reply(request.sequence, Status::DoorNotOpened);
        }
        actions << QStringLiteral("door-open %1").arg(v[1]);
        break;
    case MessageType::PlaySound:
        actions << QStringLiteral("sound %1").arg(v[0]);
        break;
    case MessageType::ClearScreen:
        actions << QStringLiteral("clear");
        break;
    case MessageType::WriteLine:
        actions << QStringLiteral("line %1 %2 %3").arg(v[0]).arg(v[1]).arg(quoted(request.text));
        break;
    case MessageType::QueryScreenFlag:
        return reply(request.sequence, Status::Ok, terminal.screenFlag);
    case MessageType::EndMessage:
        actions << QStringLiteral("end-message");
        break;
    case MessageType::EndSession:
        actions << QStringLiteral("end-session");
        break;
    case MessageType::Authenticate:
    case MessageType::AcknowledgePass:
    case MessageType::KeepAlive:
    case MessageType::Reply:
    case MessageType::Pass:
    case MessageType::Challenge:
        return reply(request.sequence, Status::UnknownMessage); // out of place, or a terminal's own
    }
    // Requests that only report an action end here with a plain Ok.
    return reply(request.sequence, Status::Ok);
}

QByteArray TerminalSession::pass(quint32 number, const QString &enrollNumber, const QDateTime &at)
{
    // The starting mask of -1 has every bit set, so passes are sent until a host masks them out.
    if (!(m_eventMask & PassEventBit) || closing() || (!m_key.isEmpty() && !authenticated()))
        return {};
    bool ok = false;
    // "0042" becomes 42 and "A17" becomes -1; the text itself still travels unchanged in the
    // frame's text field.
    qint32 enroll = enrollNumber.toInt(&ok);
    if (!ok)
        enroll = -1;
    const QDate d = at.date();
    const QTime t = at.time();
    // valid pass, state 0 (check in), verified by card (1), work code 0
    QList<qint32> values{enroll, 0, 0, 1, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0};
    // Version 2 puts the pass number first. Frames the terminal sends unasked carry sequence 0.
    if (m_writer.version() >= Version2)
        values.prepend(qint32(number));
    return m_writer.write(Message{MessageType::Pass, 0, values, enrollNumber, {}});
}

QByteArray TerminalSession::keepAlive()
{
    if (!authenticated() || closing())
        return {};
    return m_writer.write(Message{MessageType::KeepAlive, 0, {}, {}, {}});
}

QString TerminalSession::quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // Example: a, ", b and a newline become "a\"b\x0a", with lowercase two-digit hex for
        // control characters.
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out + u'"';
}
