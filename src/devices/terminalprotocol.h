#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The terminal protocol spoken between the host (TCZKEM) and a terminal, on TCP and on
// serial lines alike. docs/terminal-protocol.md describes it byte by byte; this file is
// its only implementation: framing and message layouts, no I/O, so that it can be unit
// tested and fuzzed on its own.
namespace terminalprotocol {

// Carried in every frame; a frame of another version ends the link.
constexpr quint8 Version = 1;
constexpr quint8 Sync1 = 0xA5;
constexpr quint8 Sync2 = 0x5A;
constexpr int HeaderSize = 8;     // sync(2) version(1) type(1) sequence(2) length(2)
constexpr int TrailerSize = 2;    // CRC-16
constexpr int MaxPayload = 512;   // a longer announced length is an error, never an allocation
constexpr int MaxTextBytes = 255; // UTF-8 bytes of the one text field a message may carry

enum class MessageType : quint8 {
    // host → terminal; each is answered by one Reply with the same sequence number
    Hello = 0x01,           // protocol version, machine number
    ReadValue = 0x02,       // machine number, item
    Subscribe = 0x03,       // machine number, event mask
    OpenDoor = 0x04,        // machine number, trigger time
    PlaySound = 0x05,       // sound number
    ClearScreen = 0x06,     // —
    WriteLine = 0x07,       // row, column, text
    QueryScreenFlag = 0x08, // machine number
    EndMessage = 0x09,      // argument
    EndSession = 0x0A,      // argument
    // terminal → host
    Reply = 0x80, // status, value, text
    Pass = 0x81,  // enroll number, is-invalid, att state, verify method, year, month, day,
                  // hour, minute, second, work code; text: enroll number as written
};

enum class Status : qint32 {
    Ok = 0,
    UnknownMessage = 1,     // the terminal does not know the message type
    UnknownItem = 2,        // ReadValue asked for an item the terminal does not have
    UnsupportedVersion = 3, // Hello with a protocol version the terminal does not speak
};

// Link-state items of ReadValue: a terminal answers 1 while its link to the host is up.
constexpr qint32 ItemNetworkLink = 13;
constexpr qint32 ItemSerialLink = 14;

// Event mask bit of Subscribe that lets pass events through (every bit is set until the
// host subscribes).
constexpr qint32 PassEventBit = 0x1;

struct Message
{
    MessageType type = MessageType::Reply;
    quint16 sequence = 0; // 0 for events; the host numbers requests from 1, wrapping past 0
    QList<qint32> values; // exactly the count the type's layout has
    QString text;         // only for types whose layout has a text

    bool operator==(const Message &) const = default;
};

// Number of integers and whether a text follows them, for a known type; false for an unknown one.
bool layoutOf(quint8 type, int *valueCount, bool *hasText);

// The whole frame of a message. A message whose values do not match its type's layout is a
// programming error (asserted); a text longer than MaxTextBytes is cut at a character boundary.
QByteArray encode(const Message &message);

// Shorthands for the two replies and the pass event.
Message reply(quint16 sequence, Status status, qint32 value = 0, const QString &text = {});

// Cuts bytes from a streamed link into messages. After an error it stays in error: the link
// that produced it is to be closed, since nothing after a broken frame can be trusted.
class FrameReader
{
public:
    enum class Result {
        NeedMore, // no complete frame buffered
        Message,  // `out` holds a message of a known type
        Unknown,  // a well-formed frame of a type this side does not know; out.type and
                  // out.sequence are set, values and text are empty
        Error,    // the stream is broken; error() says why
    };

    void append(QByteArrayView bytes);
    Result next(Message &out);
    QString error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

private:
    Result fail(const QString &why);

    QByteArray m_buffer;
    QString m_error;
};

quint16 crc16(QByteArrayView bytes); // CRC-16/CCITT-FALSE

} // namespace terminalprotocol
