#include "terminalprotocol.h"

#include <QtEndian>

namespace terminalprotocol {

bool layoutOf(quint8 type, int *valueCount, bool *hasText)
{
    int count = 0;
    bool text = false;
    switch (MessageType(type)) {
    case MessageType::Hello:
    case MessageType::ReadValue:
    case MessageType::Subscribe:
    case MessageType::OpenDoor:
        count = 2;
        break;
    case MessageType::PlaySound:
    case MessageType::QueryScreenFlag:
    case MessageType::EndMessage:
    case MessageType::EndSession:
        count = 1;
        break;
    case MessageType::ClearScreen:
        break;
    case MessageType::WriteLine:
    case MessageType::Reply:
        count = 2;
        text = true;
        break;
    case MessageType::Pass:
        count = 11;
        text = true;
        break;
    default:
        return false;
    }
    *valueCount = count;
    *hasText = text;
    return true;
}

quint16 crc16(QByteArrayView bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

namespace {

void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

quint16 getU16(const char *p)
{
    return qFromBigEndian<quint16>(p);
}

// UTF-8 of a text cut to at most MaxTextBytes without splitting a character.
QByteArray textBytes(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= MaxTextBytes)
        return bytes;
    qsizetype end = MaxTextBytes;
    while (end > 0 && (quint8(bytes.at(end)) & 0xC0) == 0x80)
        --end; // `end` is the first byte of the character that does not fit
    bytes.truncate(end);
    return bytes;
}

} // namespace

QByteArray encode(const Message &message)
{
    int count = 0;
    bool hasText = false;
    const bool known = layoutOf(quint8(message.type), &count, &hasText);
    Q_ASSERT(known);
    Q_ASSERT(message.values.size() == count);
    Q_ASSERT(hasText || message.text.isEmpty());
    Q_UNUSED(known);

    QByteArray payload;
    for (qint32 v : message.values) {
        const quint32 u = quint32(v);
        putU16(payload, quint16(u >> 16));
        putU16(payload, quint16(u & 0xFFFF));
    }
    if (hasText) {
        const QByteArray text = textBytes(message.text);
        putU16(payload, quint16(text.size()));
        payload.append(text);
    }

    QByteArray frame;
    frame.reserve(HeaderSize + payload.size() + TrailerSize);
    frame.append(char(Sync1));
    frame.append(char(Sync2));
    frame.append(char(Version));
    frame.append(char(message.type));
    putU16(frame, message.sequence);
    putU16(frame, quint16(payload.size()));
    frame.append(payload);
    putU16(frame, crc16(QByteArrayView(frame).sliced(2)));
    return frame;
}

Message reply(quint16 sequence, Status status, qint32 value, const QString &text)
{
    return Message{MessageType::Reply, sequence, {qint32(status), value}, text};
}

void FrameReader::append(QByteArrayView bytes)
{
    if (!failed())
        m_buffer.append(bytes);
}

FrameReader::Result FrameReader::fail(const QString &why)
{
    m_error = why;
    m_buffer.clear();
    return Result::Error;
}

FrameReader::Result FrameReader::next(Message &out)
{
    if (failed())
        return Result::Error;

    // The header is checked as soon as its bytes arrive, so that a stream of garbage is
    // refused at once instead of waiting for a length it announces.
    const qsizetype have = m_buffer.size();
    const char *p = m_buffer.constData();
    if (have >= 1 && quint8(p[0]) != Sync1)
        return fail(QStringLiteral("no frame start"));
    if (have >= 2 && quint8(p[1]) != Sync2)
        return fail(QStringLiteral("no frame start"));
    if (have >= 3 && quint8(p[2]) != Version)
        return fail(QStringLiteral("protocol version %1 not spoken").arg(quint8(p[2])));
    if (have < HeaderSize)
        return Result::NeedMore;
    const int length = getU16(p + 6);
    if (length > MaxPayload)
        return fail(QStringLiteral("payload of %1 bytes too long").arg(length));
    const qsizetype frameSize = HeaderSize + length + TrailerSize;
    if (have < frameSize)
        return Result::NeedMore;
    if (crc16(QByteArrayView(p + 2, HeaderSize - 2 + length)) != getU16(p + HeaderSize + length))
        return fail(QStringLiteral("checksum mismatch"));

    const quint8 type = quint8(p[3]);
    const quint16 sequence = getU16(p + 4);
    const char *payload = p + HeaderSize;

    int count = 0;
    bool hasText = false;
    if (!layoutOf(type, &count, &hasText)) {
        out = Message{MessageType(type), sequence, {}, {}};
        m_buffer.remove(0, frameSize);
        return Result::Unknown;
    }

    const int fixed = count * 4;
    if (hasText ? length < fixed + 2 : length != fixed)
        return fail(QStringLiteral("message 0x%1 of %2 bytes does not match its layout")
                        .arg(type, 2, 16, QChar(u'0'))
                        .arg(length));
    QList<qint32> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(qFromBigEndian<qint32>(payload + 4 * i));
    QString text;
    if (hasText) {
        const int textLength = getU16(payload + fixed);
        if (textLength > MaxTextBytes || fixed + 2 + textLength != length)
            return fail(QStringLiteral("message 0x%1 has a text of the wrong length").arg(type, 2, 16, QChar(u'0')));
        const QByteArrayView bytes(payload + fixed + 2, textLength);
        text = QString::fromUtf8(bytes);
        // Only canonical UTF-8 is accepted: what does not come back byte for byte was not.
        if (text.toUtf8() != bytes)
            return fail(QStringLiteral("message 0x%1 has a text that is not UTF-8").arg(type, 2, 16, QChar(u'0')));
    }

    out = Message{MessageType(type), sequence, std::move(values), std::move(text)};
    m_buffer.remove(0, frameSize);
    return Result::Message;
}

} // namespace terminalprotocol
