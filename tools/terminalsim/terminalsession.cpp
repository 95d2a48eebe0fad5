#include "terminalsession.h"

using namespace terminalprotocol;

QByteArray TerminalSession::receive(QByteArrayView bytes, int screenFlag, QStringList &actions)
{
    m_reader.append(bytes);
    QByteArray out;
    Message message;
    for (;;) {
        switch (m_reader.next(message)) {
        case FrameReader::Result::NeedMore:
        case FrameReader::Result::Error:
            return out;
        case FrameReader::Result::Unknown:
            out += encode(reply(message.sequence, Status::UnknownMessage));
            break;
        case FrameReader::Result::Message:
            out += encode(answer(message, screenFlag, actions));
            break;
        }
    }
}

Message TerminalSession::answer(const Message &request, int screenFlag, QStringList &actions)
{
    const QList<qint32> &v = request.values;
    switch (request.type) {
    case MessageType::Hello:
        if (v[0] != Version)
            return reply(request.sequence, Status::UnsupportedVersion, Version);
        return reply(request.sequence, Status::Ok, Version, QStringLiteral("sorvani-terminal-sim"));
    case MessageType::ReadValue:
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
        return reply(request.sequence, Status::Ok, screenFlag);
    case MessageType::EndMessage:
        actions << QStringLiteral("end-message");
        break;
    case MessageType::EndSession:
        actions << QStringLiteral("end-session");
        break;
    case MessageType::Reply:
    case MessageType::Pass:
        return reply(request.sequence, Status::UnknownMessage); // a terminal's own messages
    }
    return reply(request.sequence, Status::Ok);
}

QByteArray TerminalSession::pass(const QString &enrollNumber, const QDateTime &at) const
{
    if (!(m_eventMask & PassEventBit))
        return {};
    bool ok = false;
    qint32 number = enrollNumber.toInt(&ok);
    if (!ok)
        number = -1;
    const QDate d = at.date();
    const QTime t = at.time();
    // valid pass, state 0 (check in), verified by card (1), work code 0
    return encode(Message{MessageType::Pass,
                          0,
                          {number, 0, 0, 1, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0},
                          enrollNumber});
}

QString TerminalSession::quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out + u'"';
}
