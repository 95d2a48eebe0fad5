#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The terminal protocol spoken between the host (TCZKEM) and a terminal, on TCP and on
// serial lines alike. docs/terminal-protocol.md describes it byte by byte; this file is
// its only implementation: framing, message layouts and the authentication arithmetic,
// no I/O, so that it can be unit tested and fuzzed on its own.
//
// Version 1 frames carry no authentication; version 2 links start with a challenge and
// response under the terminal's key, and every frame after that carries a counter and a
// MAC under a key of the session.
namespace terminalprotocol {

constexpr quint8 Version1 = 1;
constexpr quint8 Version2 = 2;
constexpr quint8 Sync1 = 0xA5;
constexpr quint8 Sync2 = 0x5A;
constexpr int HeaderSize1 = 8;    // sync(2) version(1) type(1) sequence(2) length(2)
constexpr int HeaderSize2 = 12;   // the same, then the frame counter(4)
constexpr int MacSize = 16;       // version 2: after the payload
constexpr int TrailerSize = 2;    // CRC-16
constexpr int MaxPayload = 512;   // a longer announced length is an error, never an allocation
constexpr int MaxTextBytes = 255; // UTF-8 bytes of the one text field a message may carry
constexpr int NonceSize = 16;
constexpr int ProofSize = 32;

enum class MessageType : quint8 {
    // host → terminal; each is answered by one Reply with the same sequence number
    Hello = 0x01,           // protocol version, machine number; version 2: host nonce
    ReadValue = 0x02,       // machine number, item
    Subscribe = 0x03,       // machine number, event mask
    OpenDoor = 0x04,        // machine number, trigger time
    PlaySound = 0x05,       // sound number
    ClearScreen = 0x06,     // —
    WriteLine = 0x07,       // row, column, text
    QueryScreenFlag = 0x08, // machine number
    EndMessage = 0x09,      // argument
    EndSession = 0x0A,      // argument
    // version 2
    Authenticate = 0x0B,    // host → terminal: the host's proof; answered by a Reply
    AcknowledgePass = 0x0C, // host → terminal: pass number; not answered
    KeepAlive = 0x0D,       // either way: nothing; not answered
    // terminal → host
    Reply = 0x80,     // status, value, text
    Pass = 0x81,      // version 2 first: pass number; then enroll number, is-invalid, att state,
                      // verify method, year, month, day, hour, minute, second, work code;
                      // text: enroll number as written
    Challenge = 0x82, // version 2, the answer to Hello: status, version, name; terminal nonce
                      // and the terminal's proof
};

enum class Status : qint32 {
    Ok = 0,
    UnknownMessage = 1,     // the terminal does not know the message type
    UnknownItem = 2,        // ReadValue asked for an item the terminal does not have
    UnsupportedVersion = 3, // Hello with a protocol version the terminal does not speak
    KeyRequired = 4,        // a terminal with a key refuses a version 1 link
    DoorNotOpened = 5,      // OpenDoor: the door could not be triggered
};

// Link-state items of ReadValue: a terminal answers 1 while its link to the host is up.
constexpr qint32 ItemNetworkLink = 13;
constexpr qint32 ItemSerialLink = 14;

// Event mask bit of Subscribe that lets pass events through (every bit is set until the
// host subscribes).
constexpr qint32 PassEventBit = 0x1;

// Keep-alive of version 2 links: a side that has sent nothing for KeepAliveMs sends a
// KeepAlive; a side that has received nothing for LinkSilenceMs drops the link.
constexpr int KeepAliveMs = 10000;
constexpr int LinkSilenceMs = 30000;

struct Message
{
    Message() = default;
    Message(MessageType type_, quint16 sequence_, QList<qint32> values_, QString text_ = {}, QByteArray bytes_ = {})
        : type(type_)
        , sequence(sequence_)
        , values(std::move(values_))
        , text(std::move(text_))
        , bytes(std::move(bytes_))
    {}

    MessageType type = MessageType::Reply;
    quint16 sequence = 0; // 0 for events; the host numbers requests from 1, wrapping past 0
    QList<qint32> values; // exactly the count the type's layout has
    QString text;         // only for types whose layout has a text
    QByteArray bytes;     // only for types whose layout has bytes, exactly that many

    bool operator==(const Message &) const = default;
};

struct Layout
{
    int values = 0;
    bool text = false;
    int bytes = 0; // fixed count of raw bytes after the text
};

// The layout of a type known in `version`; false for an unknown one.
bool layoutOf(quint8 version, quint8 type, Layout *layout);

// The whole frame of a message. A message that does not match its type's layout is a
// programming error (asserted); a text longer than MaxTextBytes is cut at a character
// boundary. Version 2 frames carry `counter` and, with a key, the MAC under it (without
// one, the counter is to be 0 and the MAC is zeros: the frames of the handshake).
QByteArray encode(const Message &message, quint8 version = Version1, quint32 counter = 0, QByteArrayView macKey = {});

// Shorthand for a reply.
Message reply(quint16 sequence, Status status, qint32 value = 0, const QString &text = {});

// Numbers and seals the frames one side sends on one link.
class FrameWriter
{
public:
    explicit FrameWriter(quint8 version = Version1)
        : m_version(version)
    {}
    quint8 version() const { return m_version; }
    // From now on every frame carries the next counter, from 1, and a MAC under `key`.
    void authenticate(QByteArrayView key);
    QByteArray write(const Message &message);

private:
    quint8 m_version;
    QByteArray m_key;
    quint32 m_counter = 0;
};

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

    // The version a link's frames carry; AnyVersion lets the first frame decide between 1
    // and 2 (a terminal's side, which learns it from the Hello).
    static constexpr quint8 AnyVersion = 0;
    explicit FrameReader(quint8 version = Version1)
        : m_version(version)
    {}
    quint8 version() const { return m_version; }
    // From now on every frame must carry the next counter, from 1, and a MAC under `key`;
    // before, version 2 frames must carry counter 0 and a MAC of zeros.
    void authenticate(QByteArrayView key);

    void append(QByteArrayView bytes);
    Result next(Message &out);
    QString error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

private:
    Result fail(const QString &why);

    quint8 m_version;
    QByteArray m_key;
    quint32 m_counter = 0;
    QByteArray m_buffer;
    QString m_error;
};

quint16 crc16(QByteArrayView bytes); // CRC-16/CCITT-FALSE

// Authentication of version 2. The key is the site's key text as UTF-8.
enum class Side { Host, Terminal };
QByteArray newNonce(); // NonceSize bytes from the system's random source
// What `side` sends to prove that it holds `key`, for the two nonces of one link.
QByteArray proof(QByteArrayView key, Side side, QByteArrayView hostNonce, QByteArrayView terminalNonce);
// The key of the frames that `sender` sends on the link of these nonces.
QByteArray sessionKey(QByteArrayView key, Side sender, QByteArrayView hostNonce, QByteArrayView terminalNonce);
// Compares in a time that does not depend on where the bytes differ.
bool sameBytes(QByteArrayView a, QByteArrayView b);

} // namespace terminalprotocol
