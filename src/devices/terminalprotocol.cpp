/*
 * Turns terminal messages into frames and back, and holds the arithmetic of version 2
 * authentication. layoutOf is the one table of message shapes: encode asserts against it and
 * FrameReader::next parses by it, so a shape changed there changes both directions. FrameWriter
 * and FrameReader each hold a key and a frame counter for one direction of one link; until
 * authenticate is called, version 2 frames carry counter 0 and a MAC of zeros, and after it
 * counters restart at 1. Proofs and session keys are HMAC-SHA256 under the site key over a fixed
 * label and the two nonces.
 */
#include "terminalprotocol.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace terminalprotocol {

// A type missing for the version gives false, so encode asserts on it and next reports it as
// Unknown; for example, Authenticate on a version 1 link is unknown, and a version 2 Pass has 12
// values where version 1 has 11.
bool layoutOf(quint8 version, quint8 type, Layout *layout)
{
    Layout l;
    switch (MessageType(type)) {
    case MessageType::Hello:
        l.values = 2;
        // Only a version 2 Hello carries the host nonce.
        l.bytes = version >= Version2 ? NonceSize : 0;
        break;
    case MessageType::ReadValue:
    case MessageType::Subscribe:
    case MessageType::OpenDoor:
        l.values = 2;
        break;
    case MessageType::PlaySound:
    case MessageType::QueryScreenFlag:
    case MessageType::EndMessage:
    case MessageType::EndSession:
        l.values = 1;
        break;
    case MessageType::ClearScreen:
        break;
    case MessageType::WriteLine:
    case MessageType::Reply:
        l.values = 2;
        l.text = true;
        break;
    case MessageType::Pass:
        l.values = version >= Version2 ? 12 : 11;
        l.text = true;
        break;
    case MessageType::Authenticate:
        if (version < Version2)
            return false;
        l.bytes = ProofSize;
        break;
    case MessageType::AcknowledgePass:
        if (version < Version2)
            return false;
        l.values = 1;
        break;
    case MessageType::KeepAlive:
        if (version < Version2)
            return false;
        break;
    case MessageType::Challenge:
        if (version < Version2)
            return false;
        l.values = 2;
        l.text = true;
        // The payload is 8 bytes of values, 2 of text length, the text, then 16 of terminal nonce
        // and 32 of proof, so at least 58 bytes.
        l.bytes = NonceSize + ProofSize;
        break;
    default:
        return false;
    }
    *layout = l;
    return true;
}

quint16 crc16(QByteArrayView bytes)
{
    // Starts at 0xFFFF and shifts the polynomial 0x1021 in from the top bit, with no final
    // inversion.
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

namespace {

// Big-endian, high byte first, to match getU16's qFromBigEndian.
void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void putU32(QByteArray &out, quint32 v)
{
    putU16(out, quint16(v >> 16));
    putU16(out, quint16(v & 0xFFFF));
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
    // Here the text is longer than MaxTextBytes, so bytes.at(MaxTextBytes) exists. If a two-byte
    // character fills bytes 254 and 255, end steps from 255, a continuation byte, to 254, its lead
    // byte, and the cut keeps 254 bytes.
    qsizetype end = MaxTextBytes;
    while (end > 0 && (quint8(bytes.at(end)) & 0xC0) == 0x80)
        --end; // `end` is the first byte of the character that does not fit
    bytes.truncate(end);
    return bytes;
}

QByteArray hmac(QByteArrayView key, QByteArrayView label, QByteArrayView a, QByteArrayView b)
{
    // The label and both inputs are fed one after another with no separator.
    QMessageAuthenticationCode code(QCryptographicHash::Sha256, key.toByteArray());
    for (QByteArrayView part : {label, a, b})
        code.addData(part.data(), part.size());
    return code.result();
}

// The MAC field of a version 2 frame: the first MacSize bytes of HMAC-SHA256 over the
// frame from its version byte to the end of its payload.
QByteArray frameMac(QByteArrayView key, QByteArrayView sealed)
{
    // The 32-byte HMAC is cut to its first MacSize (16) bytes.
    return QMessageAuthenticationCode::hash(sealed.toByteArray(), key.toByteArray(), QCryptographicHash::Sha256)
        .first(MacSize);
}

QString typeName(quint8 type)
{
    return QStringLiteral("0x%1").arg(type, 2, 16, QChar(u'0'));
}

} // namespace

QByteArray encode(const Message &message, quint8 version, quint32 counter, QByteArrayView macKey)
{
    Layout layout;
    const bool known = layoutOf(version, quint8(message.type), &layout);
    Q_ASSERT(known);
    Q_ASSERT(message.values.size() == layout.values);
    Q_ASSERT(layout.text || message.text.isEmpty());
    Q_ASSERT(message.bytes.size() == layout.bytes);
    // A version 1 frame has no counter field and no MAC, so none may be asked for.
    Q_ASSERT(version >= Version2 || (counter == 0 && macKey.isEmpty()));
    Q_UNUSED(known);

    QByteArray payload;
    for (qint32 v : message.values)
        putU32(payload, quint32(v));
    if (layout.text) {
        const QByteArray text = textBytes(message.text);
        putU16(payload, quint16(text.size()));
        payload.append(text);
    }
    payload.append(message.bytes);

    QByteArray frame;
    // The frame size is known up front: header, payload, MAC, then CRC, for example 12 + 0 + 16 +
    // 2 = 30 bytes for a version 2 KeepAlive.
    frame.reserve(HeaderSize2 + payload.size() + MacSize + TrailerSize);
    frame.append(char(Sync1));
    frame.append(char(Sync2));
    frame.append(char(version));
    frame.append(char(message.type));
    putU16(frame, message.sequence);
    putU16(frame, quint16(payload.size()));
    if (version >= Version2)
        putU32(frame, counter);
    frame.append(payload);
    if (version >= Version2)
        frame.append(macKey.isEmpty() ? QByteArray(MacSize, '\0') : frameMac(macKey, QByteArrayView(frame).sliced(2)));
    // The CRC covers everything after the two sync bytes, the MAC included.
    putU16(frame, crc16(QByteArrayView(frame).sliced(2)));
    return frame;
}

Message reply(quint16 sequence, Status status, qint32 value, const QString &text)
{
    return Message{MessageType::Reply, sequence, {qint32(status), value}, text, {}};
}

void FrameWriter::authenticate(QByteArrayView key)
{
    m_key = key.toByteArray();
    // After a reset, the first sealed frame carries counter 1, because write increments before
    // use.
    m_counter = 0;
}

QByteArray FrameWriter::write(const Message &message)
{
    if (m_key.isEmpty())
        return encode(message, m_version);
    return encode(message, m_version, ++m_counter, m_key);
}

void FrameReader::authenticate(QByteArrayView key)
{
    m_key = key.toByteArray();
    m_counter = 0;
}

void FrameReader::append(QByteArrayView bytes)
{
    // Once failed, bytes are dropped, so the buffer cleared by fail stays empty.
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
    if (have >= 3) {
        const quint8 version = quint8(p[2]);
        // AnyVersion is replaced by the first frame's version, and every later frame must carry
        // that same one.
        if (m_version == AnyVersion && (version == Version1 || version == Version2))
            m_version = version;
        else if (version != m_version)
            return fail(QStringLiteral("protocol version %1 not spoken").arg(version));
    }
    const int headerSize = m_version >= Version2 ? HeaderSize2 : HeaderSize1;
    const int macSize = m_version >= Version2 ? MacSize : 0;
    if (have < headerSize)
        return Result::NeedMore;
    // The announced length sits at bytes 6–7 in both header sizes. Checking it before waiting caps
    // buffering at one frame of MaxPayload.
    const int length = getU16(p + 6);
    if (length > MaxPayload)
        return fail(QStringLiteral("payload of %1 bytes too long").arg(length));
    // For example, a version 1 Reply with a 3-byte text has length 13, so frameSize is 8 + 13 + 0
    // + 2 = 23.
    const qsizetype frameSize = headerSize + length + macSize + TrailerSize;
    if (have < frameSize)
        return Result::NeedMore;
    // The CRC is checked first, so a corrupted frame is refused before its counter or MAC is
    // looked at.
    if (crc16(QByteArrayView(p + 2, headerSize - 2 + length + macSize)) != getU16(p + frameSize - TrailerSize))
        return fail(QStringLiteral("checksum mismatch"));

    const quint8 type = quint8(p[3]);
    const quint16 sequence = getU16(p + 4);
    const char *payload = p + headerSize;

    if (m_version >= Version2) {
        // Nothing is read from a frame before it is known to come from the other side,
        // unchanged and in its place: a forged, altered, replayed, dropped or reordered
        // frame ends the link.
        const quint32 counter = qFromBigEndian<quint32>(p + 8);
        const QByteArrayView mac(payload + length, MacSize);
        if (m_key.isEmpty()) {
            // Frames of the handshake must look exactly as encode writes them without a key.
            if (counter != 0 || mac != QByteArray(MacSize, '\0'))
                return fail(QStringLiteral("a sealed frame before the link is authenticated"));
        } else {
            // The counter is advanced only after the MAC has checked out, so a refused frame never
            // moves it.
            if (counter != m_counter + 1)
                return fail(QStringLiteral("frame %1 where %2 was due").arg(counter).arg(m_counter + 1));
            if (!sameBytes(mac, frameMac(m_key, QByteArrayView(p + 2, headerSize - 2 + length))))
                return fail(QStringLiteral("frame %1 is not authentic").arg(counter));
            ++m_counter;
        }
    }

    Layout layout;
    // An unknown type is still consumed whole, after the CRC and MAC checks, so the stream stays
    // in step and the counter has counted it.
    if (!layoutOf(m_version, type, &layout)) {
        out = Message{MessageType(type), sequence, {}, {}, {}};
        m_buffer.remove(0, frameSize);
        return Result::Unknown;
    }

    const int fixed = layout.values * 4;
    const int least = fixed + (layout.text ? 2 : 0) + layout.bytes;
    // With a text the payload must be at least the fixed part and the 2-byte length; without one
    // it must be exact. A Reply needs at least 10 bytes.
    if (layout.text ? length < least : length != least)
        return fail(QStringLiteral("message %1 of %2 bytes does not match its layout").arg(typeName(type)).arg(length));
    QList<qint32> values;
    values.reserve(layout.values);
    for (int i = 0; i < layout.values; ++i)
        values.append(qFromBigEndian<qint32>(payload + 4 * i));
    QString text;
    int at = fixed;
    if (layout.text) {
        const int textLength = getU16(payload + fixed);
        // The text length must account for every remaining byte, so a Reply with length 13 must
        // announce 3.
        if (textLength > MaxTextBytes || least + textLength != length)
            return fail(QStringLiteral("message %1 has a text of the wrong length").arg(typeName(type)));
        const QByteArrayView bytes(payload + fixed + 2, textLength);
        text = QString::fromUtf8(bytes);
        // Only canonical UTF-8 is accepted: what does not come back byte for byte was not.
        if (text.toUtf8() != bytes)
            return fail(QStringLiteral("message %1 has a text that is not UTF-8").arg(typeName(type)));
        at += 2 + textLength;
    }
    // Raw bytes come after any text, such as a Challenge's nonce and then its proof.
    QByteArray raw(payload + at, layout.bytes);

    out = Message{MessageType(type), sequence, std::move(values), std::move(text), std::move(raw)};
    m_buffer.remove(0, frameSize);
    return Result::Message;
}

QByteArray newNonce()
{
    // NonceSize 16 fills four 32-bit words from the system's random source.
    quint32 words[NonceSize / 4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), NonceSize);
}

QByteArray proof(QByteArrayView key, Side side, QByteArrayView hostNonce, QByteArrayView terminalNonce)
{
    // The two labels make the host's and the terminal's proofs differ even for the same key and
    // nonces.
    return hmac(key, side == Side::Host ? "sorvani host proof" : "sorvani terminal proof", hostNonce, terminalNonce);
}

QByteArray sessionKey(QByteArrayView key, Side sender, QByteArrayView hostNonce, QByteArrayView terminalNonce)
{
    // The labels give a different key for each direction of the link.
    return hmac(key, sender == Side::Host ? "sorvani host to terminal" : "sorvani terminal to host", hostNonce,
                terminalNonce);
}

bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    quint8 difference = 0;
    // Every byte is compared with no early exit. Only a length mismatch returns at once.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= quint8(a[i]) ^ quint8(b[i]);
    return difference == 0;
}

} // namespace terminalprotocol
