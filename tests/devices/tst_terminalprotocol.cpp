/*
 * Tests the terminal wire protocol: `encode` and `FrameReader` for version 1 frames,
 * `FrameWriter`/`FrameReader` sealing for version 2, `crc16`, and the `TerminalSession` that plays
 * the terminal's side. Helpers in the anonymous namespace build frames by hand, so tests can feed
 * bytes `encode` would never write, and `handshake` runs a version 2 key exchange against a
 * `TerminalSession`. During that exchange, the Authenticate frame is written before the writer
 * switches to the session key, and the reader switches before it reads the terminal's reply. The
 * `_data` slots supply rows to the slot of the same name without that suffix.
 */
#include "terminalprotocol.h"
#include "terminalsession.h"

#include <QtTest>

using namespace terminalprotocol;

// Lets `Message` serve as a QTest column type for `addColumn<Message>` and `QFETCH`.
Q_DECLARE_METATYPE(terminalprotocol::Message)

namespace {

// A frame with any payload and a correct checksum, for frames encode() would never write.
QByteArray rawFrame(quint8 type, quint16 sequence, const QByteArray &payload, quint8 version = Version1)
{
    // Layout built here: two sync bytes, version, type, sequence as two bytes high first, payload
    // length as two bytes high first, payload, then the checksum as two bytes high first.
    QByteArray frame;
    frame.append(char(Sync1)).append(char(Sync2)).append(char(version)).append(char(type));
    frame.append(char(sequence >> 8)).append(char(sequence & 0xFF));
    frame.append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    frame.append(payload);
    // The checksum skips the two sync bytes and covers version through payload; with an empty
    // payload that is 6 bytes.
    const quint16 crc = crc16(QByteArrayView(frame).sliced(2));
    return frame.append(char(crc >> 8)).append(char(crc & 0xFF));
}

QByteArray be32(qint32 v)
{
    // Casting to unsigned first makes the shifts act on the two's complement bit pattern, so -1
    // gives ff ff ff ff and 30 gives 00 00 00 1e.
    const quint32 u = quint32(v);
    const char bytes[] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    return QByteArray(bytes, 4);
}

QByteArray textField(const QByteArray &utf8)
{
    // Two-byte length, high byte first, followed by the raw bytes; "ab" gives 00 02 61 62.
    const char length[] = {char(utf8.size() >> 8), char(utf8.size() & 0xFF)};
    return QByteArray(length, 2) + utf8;
}

Message passMessage(const QString &enroll, qint32 number)
{
    // The Pass event expected in version 1 for the fixed time in `passEvents`: the number comes
    // first, then year, month, day, hour, minute and second appear in that order, and the enroll
    // string is the text.
    return Message{MessageType::Pass, 0, {number, 0, 0, 1, 2024, 2, 29, 23, 59, 58, 0}, enroll};
}

// The expected bytes in `version2Examples` depend on this exact key, so changing it breaks those
// comparisons.
const QByteArray TheKey = "sorvani-demo-key";

QByteArray hex(const char *spaced)
{
    // Spaces are removed before parsing, so "00 01 0a" gives three bytes.
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// The host's side of a version 2 link to a simulated terminal, holding `key`.
struct HostLink
{
    // Writer and reader both start unsealed; `handshake` switches them to the session keys.
    FrameWriter writer{Version2};
    FrameReader reader{Version2};
    // Set only when the terminal reports the link authenticated and its reply to Authenticate has
    // status 0.
    bool up = false;
    QByteArray lastReply; // the terminal's last frame, as it came
};

// `spoilProof` flips the last byte of the host's proof: a comparison that stopped early
// would let such a proof through.
HostLink handshake(TerminalSession &terminal, const QByteArray &key, bool spoilProof = false)
{
    // `up` starts false, so every early return below reports a failed handshake.
    HostLink link;
    const QByteArray hostNonce = newNonce();
    // The Hello names version 2 in its values and carries the host nonce in its bytes.
    auto received = terminal.receive(link.writer.write(Message{MessageType::Hello, 1, {Version2, 1}, {}, hostNonce}));
    link.reader.append(received.replies);
    Message challenge;
    // Anything other than a readable Challenge as the first reply leaves the link down.
    if (link.reader.next(challenge) != FrameReader::Result::Message || challenge.type != MessageType::Challenge)
        return link;
    // The Challenge bytes hold the terminal nonce first and the terminal's proof after it.
    const QByteArray terminalNonce = challenge.bytes.first(NonceSize);
    // The terminal must prove the key before the host sends its own proof. With a different key
    // this check fails, and the writer is left unsealed.
    if (!sameBytes(challenge.bytes.sliced(NonceSize), proof(key, Side::Terminal, hostNonce, terminalNonce)))
        return link;
    QByteArray hostProof = proof(key, Side::Host, hostNonce, terminalNonce);
    if (spoilProof)
        hostProof.back() = char(hostProof.back() ^ 1);
    // The Authenticate frame is written before `authenticate` is called, so it goes out unsealed.
    received = terminal.receive(link.writer.write(Message{MessageType::Authenticate, 2, {}, {}, hostProof}));
    // Each direction has its own key: the host writes under the Host key and reads under the
    // Terminal key, the reverse of the terminal.
    link.writer.authenticate(sessionKey(key, Side::Host, hostNonce, terminalNonce));
    link.reader.authenticate(sessionKey(key, Side::Terminal, hostNonce, terminalNonce));
    // The reply to Authenticate is already sealed, so the reader has to be switched before these
    // bytes are read.
    link.reader.append(received.replies);
    link.lastReply = received.replies;
    Message ok;
    // `values.at(0)` is the reply status, and 0 is the status the terminal answers with for
    // accepted requests.
    link.up = received.authenticated && link.reader.next(ok) == FrameReader::Result::Message && ok.values.at(0) == 0;
    return link;
}

} // namespace

// QTest runs each private slot in turn. A slot with a matching `_data` slot runs once per row that
// slot adds.
class TestTerminalProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checksumIsCcittFalse()
    {
        QCOMPARE(crc16("123456789"), quint16(0x29B1)); // the algorithm's published check value
    }

    void knownFrames()
    {
        // The examples of docs/terminal-protocol.md: OpenDoor, sequence 1, machine 1, time 30,
        // and its reply.
        QCOMPARE(encode(Message{MessageType::OpenDoor, 1, {1, 30}, {}}).toHex(' '),
                 QByteArray("a5 5a 01 04 00 01 00 08 00 00 00 01 00 00 00 1e 7f be"));
        // The reply frame is also pinned byte for byte, so a change to the reply layout or to the
        // checksum shows here.
        QCOMPARE(encode(reply(1, Status::Ok)).toHex(' '),
                 QByteArray("a5 5a 01 80 00 01 00 0a 00 00 00 00 00 00 00 00 00 00 d1 62"));
    }

    void roundTrip_data()
    {
        // The rows cover each version 1 request type plus Reply and Pass, along with boundary
        // values.
        QTest::addColumn<Message>("message");
        QTest::newRow("hello") << Message{MessageType::Hello, 1, {Version1, 7}, {}};
        QTest::newRow("read value") << Message{MessageType::ReadValue, 2, {1, ItemNetworkLink}, {}};
        QTest::newRow("subscribe") << Message{MessageType::Subscribe, 3, {1, 0xFFFF}, {}};
        QTest::newRow("open door") << Message{MessageType::OpenDoor, 4, {1, 30}, {}};
        QTest::newRow("play sound") << Message{MessageType::PlaySound, 5, {2}, {}};
        QTest::newRow("clear screen") << Message{MessageType::ClearScreen, 6, {}, {}};
        // Non-ASCII text with its leading and trailing spaces has to come back unchanged through
        // UTF-8.
        QTest::newRow("write line") << Message{MessageType::WriteLine, 7, {1, 0}, QStringLiteral("  İzin verildi  ")};
        QTest::newRow("empty line") << Message{MessageType::WriteLine, 8, {3, 0}, QString()};
        QTest::newRow("screen flag") << Message{MessageType::QueryScreenFlag, 9, {1}, {}};
        QTest::newRow("end message") << Message{MessageType::EndMessage, 10, {1}, {}};
        // 0xFFFF is the largest sequence that fits the two sequence bytes.
        QTest::newRow("end session") << Message{MessageType::EndSession, 0xFFFF, {1}, {}};
        QTest::newRow("reply") << reply(11, Status::UnknownItem, -5, QStringLiteral("Çıkış"));
        QTest::newRow("pass") << passMessage(QStringLiteral("00504"), 504);
        // INT_MIN, INT_MAX and -1 check that signed values survive the 32-bit big-endian encoding.
        QTest::newRow("pass extremes") << Message{MessageType::Pass,
                                                  0,
                                                  {INT_MIN, INT_MAX, -1, 0, 0, 0, 0, 0, 0, 0, INT_MIN},
                                                  QStringLiteral("kart ğüşiöç \"x\"")};
    }

    void roundTrip()
    {
        QFETCH(Message, message);
        const QByteArray frame = encode(message);

        // Byte by byte: nothing before the last byte, the message after it.
        FrameReader reader;
        Message out;
        // Each prefix of the frame, up to one byte short, must give NeedMore, never an early
        // message or an error.
        for (qsizetype i = 0; i + 1 < frame.size(); ++i) {
            reader.append(frame.sliced(i, 1));
            QCOMPARE(reader.next(out), FrameReader::Result::NeedMore);
        }
        reader.append(frame.last(1));
        QCOMPARE(reader.next(out), FrameReader::Result::Message);
        QCOMPARE(out, message);
        // Once the frame is consumed, the buffer holds nothing more.
        QCOMPARE(reader.next(out), FrameReader::Result::NeedMore);

        // Two frames in one read.
        FrameReader both;
        // The reader has to keep the bytes after the first frame and read the second from them.
        both.append(frame + frame);
        QCOMPARE(both.next(out), FrameReader::Result::Message);
        QCOMPARE(both.next(out), FrameReader::Result::Message);
        QCOMPARE(out, message);
        QCOMPARE(both.next(out), FrameReader::Result::NeedMore);
    }

    void brokenStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The base frame has the PlaySound layout, which takes one value.
        const QByteArray good = encode(Message{MessageType::PlaySound, 1, {2}, {}});
        QByteArray badCrc = good;
        // Flipping the low bit of the last checksum byte leaves the frame otherwise valid.
        badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 1);
        // Built with an empty payload. Offsets 6 and 7 are the length bytes in `rawFrame`'s
        // layout, and they are overwritten with MaxPayload + 1.
        QByteArray tooLong = rawFrame(quint8(MessageType::WriteLine), 1, {});
        tooLong[6] = char((MaxPayload + 1) >> 8);
        tooLong[7] = char((MaxPayload + 1) & 0xFF);
        // Two 32-bit values fill WriteLine's numeric fields, so the rows below differ only in the
        // text field after them.
        const QByteArray row = be32(1) + be32(0);

        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.0\r\n");
        // 0xA5 followed by something other than the second sync byte.
        QTest::newRow("second sync byte") << QByteArray("\xA5\x00", 2);
        // The last argument makes this a version 2 frame, which a default reader refuses.
        QTest::newRow("other version") << rawFrame(quint8(MessageType::PlaySound), 1, be32(2), 2);
        // Only the header is given, so the oversized length has to be refused without waiting for
        // the payload it announces.
        QTest::newRow("length over the limit") << tooLong.first(HeaderSize1);
        QTest::newRow("checksum") << badCrc;
        // OpenDoor carries two values, as in `knownFrames`; this frame has one.
        QTest::newRow("too few values") << rawFrame(quint8(MessageType::OpenDoor), 1, be32(1));
        QTest::newRow("too many values") << rawFrame(quint8(MessageType::PlaySound), 1, be32(1) + be32(2));
        QTest::newRow("no text length") << rawFrame(quint8(MessageType::WriteLine), 1, row);
        QTest::newRow("text shorter than said")
            << rawFrame(quint8(MessageType::WriteLine), 1, row + textField("abcde").first(5));
        QTest::newRow("bytes after the text")
            << rawFrame(quint8(MessageType::WriteLine), 1, row + textField("ab") + "c");
        QTest::newRow("text over the limit")
            << rawFrame(quint8(MessageType::WriteLine), 1, row + textField(QByteArray(MaxTextBytes + 1, 'a')));
        // The three rows below need malformed, overlong and surrogate UTF-8 to be refused
        // outright, not replaced.
        QTest::newRow("invalid UTF-8") << rawFrame(quint8(MessageType::WriteLine), 1, row + textField("\xC3\x28"));
        QTest::newRow("overlong UTF-8") << rawFrame(quint8(MessageType::WriteLine), 1, row + textField("\xC0\xAF"));
        QTest::newRow("UTF-8 surrogate") << rawFrame(quint8(MessageType::WriteLine), 1,
                                                     row + textField("\xED\xA0\x80"));
    }

    // A broken stream is refused as soon as it shows, and nothing after it is read.
    void brokenStreams()
    {
        QFETCH(QByteArray, bytes);
        FrameReader reader;
        Message out;
        reader.append(bytes);
        QCOMPARE(reader.next(out), FrameReader::Result::Error);
        QVERIFY(reader.failed());
        QVERIFY(!reader.error().isEmpty());
        // The failed state persists: a valid frame appended afterwards still gives Error.
        reader.append(encode(Message{MessageType::PlaySound, 2, {2}, {}}));
        QCOMPARE(reader.next(out), FrameReader::Result::Error);
    }

    void unknownTypeIsSkipped()
    {
        FrameReader reader;
        // 0x90 is not a known type. The reader reports it as Unknown with its type and sequence,
        // skips its payload by the length field, and goes on to the next frame.
        reader.append(rawFrame(0x90, 7, "from a later version") + encode(Message{MessageType::ClearScreen, 8, {}, {}}));
        Message out;
        QCOMPARE(reader.next(out), FrameReader::Result::Unknown);
        QCOMPARE(int(out.type), 0x90);
        QCOMPARE(out.sequence, quint16(7));
        QCOMPARE(reader.next(out), FrameReader::Result::Message);
        QCOMPARE(out.type, MessageType::ClearScreen);
    }

    void longTextIsCutAtACharacter()
    {
        // `encode` cuts the text to MaxTextBytes. With two-byte characters, the cut falls on a
        // character boundary, leaving MaxTextBytes / 2 characters.
        const Message message{MessageType::WriteLine, 1, {1, 0}, QString(200, u'ş')}; // 400 bytes
        FrameReader reader;
        reader.append(encode(message));
        Message out;
        QCOMPARE(reader.next(out), FrameReader::Result::Message);
        QCOMPARE(out.text, QString(MaxTextBytes / 2, u'ş'));
    }

    // The simulated terminal's side of the protocol.

    void terminalAnswers_data()
    {
        // Columns: the request frame, the expected first reply value (status), the expected second
        // reply value, and the one expected action, where an empty string means no action.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("action");
        // Every request uses sequence 42, so each reply can be checked for echoing it.
        const auto frame = [](MessageType type, QList<qint32> values, const QString &text = {}) {
            return encode(Message{type, 42, values, text});
        };
        QTest::newRow("hello") << frame(MessageType::Hello, {Version1, 1}) << 0 << int(Version1) << "";
        // A Hello naming a higher version gets status 3, and the reply still names Version1.
        QTest::newRow("hello of a later version")
            << frame(MessageType::Hello, {Version1 + 1, 1}) << 3 << int(Version1) << "";
        QTest::newRow("network link") << frame(MessageType::ReadValue, {1, 13}) << 0 << 1 << "";
        QTest::newRow("serial link") << frame(MessageType::ReadValue, {1, 14}) << 0 << 1 << "";
        // For item 99 the expected reply is status 2 with value 0.
        QTest::newRow("unknown item") << frame(MessageType::ReadValue, {1, 99}) << 2 << 0 << "";
        QTest::newRow("subscribe") << frame(MessageType::Subscribe, {1, 0x7FFF}) << 0 << 0 << "subscribe 32767";
        QTest::newRow("open door") << frame(MessageType::OpenDoor, {1, 30}) << 0 << 0 << "door-open 30";
        QTest::newRow("sound") << frame(MessageType::PlaySound, {2}) << 0 << 0 << "sound 2";
        QTest::newRow("clear") << frame(MessageType::ClearScreen, {}) << 0 << 0 << "clear";
        QTest::newRow("line") << frame(MessageType::WriteLine, {2, 0}, QStringLiteral("     00504")) << 0 << 0
                              << "line 2 0 \"     00504\"";
        // Action strings escape quote and backslash with a backslash and write a newline as \x0a,
        // while non-ASCII characters pass through as they are.
        QTest::newRow("line quoted") << frame(MessageType::WriteLine, {1, 0}, QStringLiteral("İ \"a\" \\ \n")) << 0 << 0
                                     << "line 1 0 \"İ \\\"a\\\" \\\\ \\x0a\"";
        QTest::newRow("screen flag") << frame(MessageType::QueryScreenFlag, {1}) << 0 << 1 << "";
        QTest::newRow("end message") << frame(MessageType::EndMessage, {1}) << 0 << 0 << "end-message";
        QTest::newRow("end session") << frame(MessageType::EndSession, {1}) << 0 << 0 << "end-session";
        // A Reply sent to the terminal, and an unknown type below, both get status 1 instead of
        // closing the link.
        QTest::newRow("a terminal's message") << encode(reply(42, Status::Ok)) << 1 << 0 << "";
        QTest::newRow("unknown message") << rawFrame(0x7E, 42, {}) << 1 << 0 << "";
    }

    void terminalAnswers()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(int, value);
        QFETCH(QString, action);

        TerminalSession session;
        const TerminalSession::Received received = session.receive(request, {1, false});
        const QStringList &actions = received.actions;
        FrameReader reader;
        reader.append(received.replies);
        Message answer;
        QCOMPARE(reader.next(answer), FrameReader::Result::Message);
        QCOMPARE(answer.type, MessageType::Reply);
        QCOMPARE(answer.sequence, quint16(42));
        QCOMPARE(answer.values.at(0), status);
        QCOMPARE(answer.values.at(1), value);
        // Each request yields at most one action.
        QCOMPARE(actions, action.isEmpty() ? QStringList() : QStringList{action});
        // None of these requests closes the session, including the refused ones.
        QVERIFY(!session.closing());
    }

    void terminalDropsABrokenHost()
    {
        TerminalSession session;
        const QByteArray good = encode(Message{MessageType::ClearScreen, 1, {}, {}});
        // The junk comes between two valid frames.
        const TerminalSession::Received received = session.receive(good + "junk" + good);
        // Only the first frame is answered and acted on. After the junk the session closes, and
        // the second frame is never read.
        QCOMPARE(received.replies, encode(reply(1, Status::Ok)));
        QVERIFY(session.closing());
        QCOMPARE(received.actions, QStringList{QStringLiteral("clear")});
    }

    void passEvents_data()
    {
        // The enroll string goes into the event's text. The number is parsed from it, and -1
        // stands for anything that is not a 32-bit integer as well as for "-1" itself.
        QTest::addColumn<QString>("enroll");
        QTest::addColumn<int>("number");
        QTest::newRow("number") << "504" << 504;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("not a number") << "A12" << -1;
        // An out-of-range value gives -1 rather than a wrapped number.
        QTest::newRow("beyond 32 bits") << "99999999999" << -1;
    }

    void passEvents()
    {
        QFETCH(QString, enroll);
        QFETCH(int, number);
        // The same instant as the date and time fields in `passMessage`.
        const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 58));
        TerminalSession session;
        FrameReader reader;
        // A session built without a key writes a plain frame that a default reader can read.
        reader.append(session.pass(0, enroll, at));
        Message event;
        QCOMPARE(reader.next(event), FrameReader::Result::Message);
        QCOMPARE(event, passMessage(enroll, number));
    }

    void passEventsFollowTheMask()
    {
        TerminalSession session;
        // The second Subscribe value is the mask. With 0, `pass` writes nothing, while 0x7FFF lets
        // the event through.
        session.receive(encode(Message{MessageType::Subscribe, 1, {1, 0}, {}}));
        QVERIFY(session.pass(0, QStringLiteral("1"), QDateTime::currentDateTime()).isEmpty());
        session.receive(encode(Message{MessageType::Subscribe, 2, {1, 0x7FFF}, {}}));
        QVERIFY(!session.pass(0, QStringLiteral("1"), QDateTime::currentDateTime()).isEmpty());
    }

    // The examples of the page, worked out there with nothing but HMAC-SHA256 and CRC-16.
    void version2Examples()
    {
        // Fixed nonces make the proofs, keys and frames below reproducible, so they can be
        // compared byte for byte.
        const QByteArray hostNonce = hex("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f");
        const QByteArray terminalNonce = hex("f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff");
        // Side gives different outputs for the same key and nonces, so each direction has its own
        // proof and its own session key.
        const QByteArray terminalProof = proof(TheKey, Side::Terminal, hostNonce, terminalNonce);
        const QByteArray hostProof = proof(TheKey, Side::Host, hostNonce, terminalNonce);
        QCOMPARE(terminalProof.toHex(' '), QByteArray("1b 44 94 2d f2 a8 b7 e6 22 b6 11 8b d2 57 14 dd 04 27 93 76 6c "
                                                      "0e fa 02 34 a5 a0 81 fc 37 61 a0"));
        QCOMPARE(hostProof.toHex(' '), QByteArray("8d 55 12 56 cb 97 34 bb ed f7 4a 8a 88 8b a0 2e f4 24 4a 3b 87 22 "
                                                  "33 e6 4a 18 ca b8 69 e9 f8 3d"));
        QCOMPARE(sessionKey(TheKey, Side::Host, hostNonce, terminalNonce).toHex(' '),
                 QByteArray("bf ac a5 16 5f 57 d9 02 32 3a 7b 50 d4 d7 c5 76 43 aa d6 8b 22 94 9f ba a5 56 03 e6 f7 "
                            "0f 06 36"));
        QCOMPARE(sessionKey(TheKey, Side::Terminal, hostNonce, terminalNonce).toHex(' '),
                 QByteArray("39 50 1c 7c 71 b9 98 ea 88 9f d0 3f 59 69 cf 05 8c f3 ee e6 18 05 92 d5 85 6a 69 d8 b6 "
                            "88 a9 f7"));

        // One writer per side. Before `authenticate`, the writers put out plain version 2 frames.
        FrameWriter host(Version2);
        FrameWriter terminal(Version2);
        const QList<std::pair<QByteArray, QByteArray>> frames = {
            {host.write(Message{MessageType::Hello, 1, {Version2, 1}, {}, hostNonce}),
             "a5 5a 02 01 00 01 00 18 00 00 00 00 00 00 00 02 00 00 00 01 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d "
             "0e 0f 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 e2 dc"},
            {terminal.write(Message{
                 MessageType::Challenge, 1, {0, Version2}, QStringLiteral("T1"), terminalNonce + terminalProof}),
             "a5 5a 02 82 00 01 00 3c 00 00 00 00 00 00 00 00 00 00 00 02 00 02 54 31 f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 "
             "fa fb fc fd fe ff 1b 44 94 2d f2 a8 b7 e6 22 b6 11 8b d2 57 14 dd 04 27 93 76 6c 0e fa 02 34 a5 a0 81 "
             "fc 37 61 a0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 5a 85"},
            {host.write(Message{MessageType::Authenticate, 2, {}, {}, hostProof}),
             "a5 5a 02 0b 00 02 00 20 00 00 00 00 8d 55 12 56 cb 97 34 bb ed f7 4a 8a 88 8b a0 2e f4 24 4a 3b 87 22 "
             "33 e6 4a 18 ca b8 69 e9 f8 3d 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 fa 28"},
        };
        // From here on each writer seals its frames. Since a writer keeps state between writes,
        // the sealed frames must be written in exactly the order listed.
        host.authenticate(sessionKey(TheKey, Side::Host, hostNonce, terminalNonce));
        terminal.authenticate(sessionKey(TheKey, Side::Terminal, hostNonce, terminalNonce));
        const QList<std::pair<QByteArray, QByteArray>> sealed = {
            {terminal.write(reply(2, Status::Ok)),
             "a5 5a 02 80 00 02 00 0a 00 00 00 01 00 00 00 00 00 00 00 00 00 00 84 8a c3 a1 ed 1d 9d 14 fc fe 32 2b "
             "67 39 d1 d6 6c 15"},
            {host.write(Message{MessageType::OpenDoor, 3, {1, 30}}),
             "a5 5a 02 04 00 03 00 08 00 00 00 01 00 00 00 01 00 00 00 1e e1 94 03 d7 dc 74 54 82 cd 35 6c 3a 32 d4 "
             "46 31 c9 42"},
            {terminal.write(reply(3, Status::Ok)),
             "a5 5a 02 80 00 03 00 0a 00 00 00 02 00 00 00 00 00 00 00 00 00 00 d7 3a dd fe 2c 41 55 71 f7 a7 d8 f7 "
             "a0 4d 67 4c a6 6a"},
            {terminal.write(Message{MessageType::Pass, 0, {7, 504, 0, 0, 1, 2026, 12, 13, 8, 15, 0, 0}, "504"}),
             "a5 5a 02 81 00 00 00 35 00 00 00 03 00 00 00 07 00 00 01 f8 00 00 00 00 00 00 00 00 00 00 00 01 00 00 "
             "07 ea 00 00 00 0c 00 00 00 0d 00 00 00 08 00 00 00 0f 00 00 00 00 00 00 00 00 00 03 35 30 34 c1 75 74 "
             "6d 0e eb ba ac f3 69 01 00 cb 86 b2 bd 48 7b"},
            {host.write(Message{MessageType::AcknowledgePass, 0, {7}}),
             "a5 5a 02 0c 00 00 00 04 00 00 00 02 00 00 00 07 a4 38 82 fe c1 33 66 46 a3 04 f4 88 e9 48 be 8a 00 b3"},
        };
        // Both lists are checked in one pass over their concatenation.
        for (const auto &[frame, expected] : frames + sealed)
            QCOMPARE(frame.toHex(' '), expected);

        // Each side reads the other's frames, sealed ones under the key of their direction.
        FrameReader atTerminal(FrameReader::AnyVersion);
        FrameReader atHost(Version2);
        Message out;
        // Frames 0 and 2 are the host's Hello and Authenticate; frame 1 is the terminal's
        // Challenge.
        for (int i : {0, 2}) {
            atTerminal.append(frames[i].first);
            QCOMPARE(atTerminal.next(out), FrameReader::Result::Message);
        }
        atHost.append(frames[1].first);
        QCOMPARE(atHost.next(out), FrameReader::Result::Message);
        QCOMPARE(out.text, QStringLiteral("T1"));
        // The keys cross: the terminal reads under the Host key, and the host reads under the
        // Terminal key.
        atTerminal.authenticate(sessionKey(TheKey, Side::Host, hostNonce, terminalNonce));
        atHost.authenticate(sessionKey(TheKey, Side::Terminal, hostNonce, terminalNonce));
        for (int i = 0; i < sealed.size(); ++i) {
            // In `sealed`, entries 1 and 4 are written by the host (OpenDoor and AcknowledgePass)
            // and the rest by the terminal, so each reader sees its own frames in write order.
            FrameReader &reader = i == 1 || i == 4 ? atTerminal : atHost;
            reader.append(sealed[i].first);
            QCOMPARE(reader.next(out), FrameReader::Result::Message);
        }
        // `out` holds the last frame read, the host's AcknowledgePass.
        QCOMPARE(out, Message(MessageType::AcknowledgePass, 0, {7}));
    }

    void version2Layouts_data()
    {
        QTest::addColumn<Message>("message");
        QTest::newRow("hello") << Message{MessageType::Hello, 1, {Version2, 1}, {}, QByteArray(NonceSize, 'n')};
        // A Challenge's bytes are the nonce followed by the proof, hence NonceSize + ProofSize.
        QTest::newRow("challenge") << Message{
            MessageType::Challenge, 1, {0, Version2}, QStringLiteral("kapı"), QByteArray(NonceSize + ProofSize, 'c')};
        QTest::newRow("authenticate") << Message{MessageType::Authenticate, 2, {}, {}, QByteArray(ProofSize, 'p')};
        QTest::newRow("acknowledge") << Message{MessageType::AcknowledgePass, 0, {-1}};
        QTest::newRow("keep-alive") << Message{MessageType::KeepAlive, 0, {}};
        QTest::newRow("pass") << Message{MessageType::Pass, 0, {1, 504, 0, 0, 1, 2024, 2, 29, 23, 59, 58, 0}, "00504"};
    }
    // Sealed frames read back whole, one read or many; the reader takes the counter in order.
    void version2Layouts()
    {
        QFETCH(Message, message);
        FrameWriter writer(Version2);
        FrameReader reader(Version2);
        // Both ends share the same 32-byte key, so the only difference between the two sealed
        // frames is their place in the sequence.
        writer.authenticate(QByteArray(32, 'k'));
        reader.authenticate(QByteArray(32, 'k'));
        QByteArray frames = writer.write(message);
        // The second copy of the same message is sealed after the first, so reading it checks that
        // the reader advances in step with the writer.
        frames += writer.write(message);
        // Appending one byte at a time checks that partial sealed frames wait for more bytes.
        for (char byte : frames)
            reader.append(QByteArrayView(&byte, 1));
        Message out;
        // QVERIFY2 prints the reader's error message if the frame is refused.
        QVERIFY2(reader.next(out) == FrameReader::Result::Message, qPrintable(reader.error()));
        QCOMPARE(out, message);
        QCOMPARE(reader.next(out), FrameReader::Result::Message);
        QCOMPARE(reader.next(out), FrameReader::Result::NeedMore);
        // Version 1 does not know the version 2 types.
        Layout layout;
        // `layoutOf` reports whether version 1 has a layout for the type; of these rows only Hello
        // and Pass have one.
        QCOMPARE(layoutOf(Version1, quint8(message.type), &layout),
                 message.type == MessageType::Hello || message.type == MessageType::Pass);
    }

    // What a party without the key, or one that replays or alters frames, gets from a
    // terminal with a key: no door, no answer beyond the refusal, and the end of its link.
    void attacksOnATerminal_data()
    {
        QTest::addColumn<QString>("attack");
        // Each row name doubles as the key that selects the attack in `attacksOnATerminal`.
        for (const char *attack :
             {"request without handshake", "version 1 link", "wrong key", "proof wrong in its last byte",
              "replayed frame", "altered frame", "MAC wrong in its last byte", "unsealed frame after the handshake",
              "frame of another link", "the terminal's own frame sent back", "acknowledgement before the handshake"})
            QTest::newRow(attack) << QString::fromLatin1(attack);
    }
    void attacksOnATerminal()
    {
        QFETCH(QString, attack);
        // A terminal built with a key expects a version 2 handshake before it accepts requests.
        TerminalSession terminal(TheKey);
        const Message openDoor{MessageType::OpenDoor, 9, {1, 30}};
        QByteArray sent;
        // Both expectations stay empty unless a branch sets them: most attacks get no reply and no
        // action.
        QByteArray expectedReplies;
        QStringList expectedActions;
        if (attack == u"request without handshake") {
            // A well-formed but unsealed version 2 request sent before any handshake.
            sent = encode(openDoor, Version2);
        } else if (attack == u"version 1 link") {
            sent = encode(Message{MessageType::Hello, 1, {Version1, 1}}) + encode(openDoor);
            // The version 1 Hello gets a KeyRequired reply naming Version2, and the OpenDoor sent
            // in the same bytes gets nothing.
            expectedReplies = encode(reply(1, Status::KeyRequired, Version2));
        } else if (attack == u"wrong key" || attack == u"proof wrong in its last byte") {
            HostLink link
                = attack == u"wrong key" ? handshake(terminal, "another key") : handshake(terminal, TheKey, true);
            QVERIFY(!link.up);
            sent = link.writer.write(openDoor);
        } else if (attack == u"acknowledgement before the handshake") {
            sent = encode(Message{MessageType::AcknowledgePass, 0, {1}}, Version2);
        } else {
            HostLink link = handshake(terminal, TheKey);
            QVERIFY(link.up);
            const QByteArray door = link.writer.write(openDoor);
            if (attack == u"replayed frame") {
                // The first delivery opens the door, which shows the frame is valid; the same
                // bytes a second time must do nothing.
                QCOMPARE(terminal.receive(door).actions, QStringList{QStringLiteral("door-open 30")});
                sent = door;
            } else if (attack == u"altered frame" || attack == u"MAC wrong in its last byte") {
                sent = door;
                if (attack == u"altered frame")
                    sent[HeaderSize2 + 7] = char(0xFF); // the trigger time
                else
                    sent[sent.size() - TrailerSize - 1] = char(sent[sent.size() - TrailerSize - 1] ^ 1);
                // The checksum is recomputed over version through the byte before the checksum, so
                // the frame passes the checksum check and can only be refused by its seal.
                const quint16 crc = crc16(QByteArrayView(sent).sliced(2, sent.size() - 4));
                sent[sent.size() - 2] = char(crc >> 8);
                sent[sent.size() - 1] = char(crc & 0xFF);
            } else if (attack == u"unsealed frame after the handshake") {
                sent = encode(openDoor, Version2);
            } else if (attack == u"frame of another link") {
                // A second terminal with the same key exchanges different nonces, so its session
                // keys differ and its frames cannot be read on this link.
                TerminalSession other(TheKey);
                HostLink otherLink = handshake(other, TheKey);
                sent = otherLink.writer.write(openDoor);
            } else {
                // The terminal's reply to Authenticate is sealed under the Terminal key, which the
                // terminal does not read with.
                sent = link.lastReply;
            }
        }
        const TerminalSession::Received received = terminal.receive(sent);
        QCOMPARE(received.actions, expectedActions);
        QCOMPARE(received.replies, expectedReplies);
        // No AcknowledgePass is counted from any attack.
        QVERIFY(received.acknowledged.isEmpty());
        // Every attack ends with the session closing.
        QVERIFY(terminal.closing());
        // And nothing is sent on that link any more.
        QVERIFY(terminal.pass(1, QStringLiteral("504"), QDateTime::currentDateTime()).isEmpty());
    }

    // A host that does not hold the key never gets a pass: none is sent before the host
    // proved the key, and one after is sealed under the session's key.
    void passesOnlyToTheHostWithTheKey()
    {
        TerminalSession terminal(TheKey);
        // Before the handshake, `pass` writes no bytes.
        QVERIFY(terminal.pass(1, QStringLiteral("504"), QDateTime::currentDateTime()).isEmpty());
        HostLink link = handshake(terminal, TheKey);
        QVERIFY(link.up);
        // The first argument of `pass` becomes the event's first value, and the host echoes it in
        // AcknowledgePass.
        link.reader.append(terminal.pass(41, QStringLiteral("504"), QDateTime::currentDateTime()));
        Message pass;
        QCOMPARE(link.reader.next(pass), FrameReader::Result::Message);
        QCOMPARE(pass.values.at(0), 41);
        QCOMPARE(pass.text, QStringLiteral("504"));
        const auto received = terminal.receive(link.writer.write(Message{MessageType::AcknowledgePass, 0, {41}}));
        // `acknowledged` collects the counters named in AcknowledgePass frames.
        QCOMPARE(received.acknowledged, QList<quint32>{41});
        QVERIFY(received.replies.isEmpty()); // not answered
    }

    // The kept passes go right after the Reply to Authenticate, before the answer to any
    // further request: a request that came in the same bytes as the Authenticate is left
    // unread until the terminal has sent them.
    void requestWaitsForTheKeptPasses()
    {
        TerminalSession terminal(TheKey);
        // The handshake is done by hand so the Authenticate and a following request can be
        // delivered in one buffer.
        HostLink link;
        const QByteArray hostNonce = newNonce();
        link.reader.append(
            terminal.receive(link.writer.write(Message{MessageType::Hello, 1, {Version2, 1}, {}, hostNonce})).replies);
        Message challenge;
        QCOMPARE(link.reader.next(challenge), FrameReader::Result::Message);
        const QByteArray terminalNonce = challenge.bytes.first(NonceSize);
        QByteArray bytes = link.writer.write(
            Message{MessageType::Authenticate, 2, {}, {}, proof(TheKey, Side::Host, hostNonce, terminalNonce)});
        link.writer.authenticate(sessionKey(TheKey, Side::Host, hostNonce, terminalNonce));
        link.reader.authenticate(sessionKey(TheKey, Side::Terminal, hostNonce, terminalNonce));
        // Written after the writer switches, so this ReadValue is sealed under the Host key.
        bytes += link.writer.write(Message{MessageType::ReadValue, 3, {1, ItemNetworkLink}});

        // The terminal handles the Authenticate and leaves the sealed ReadValue unread in its
        // buffer.
        const TerminalSession::Received authenticated = terminal.receive(bytes);
        QVERIFY(authenticated.authenticated);
        link.reader.append(authenticated.replies);
        // The pass goes out while the ReadValue is still waiting.
        link.reader.append(terminal.pass(9, QStringLiteral("504"), QDateTime::currentDateTime()));
        // Receiving no new bytes makes the terminal read the ReadValue it kept.
        link.reader.append(terminal.receive({}).replies);
        QList<Message> order;
        for (Message m; link.reader.next(m) == FrameReader::Result::Message;)
            order << m;
        QCOMPARE(order.size(), 3);
        QCOMPARE(order.at(0), reply(2, Status::Ok));
        QCOMPARE(order.at(1).type, MessageType::Pass);
        QCOMPARE(order.at(1).values.at(0), 9);
        // Reading that item yields status Ok with value 1, as in `terminalAnswers`.
        QCOMPARE(order.at(2), reply(3, Status::Ok, 1));
    }

    // A terminal with a key answers a Hello of a later version in a frame every version reads,
    // naming its own, instead of reading it as a broken frame.
    void laterVersionIsNamed()
    {
        TerminalSession terminal(TheKey);
        // A version 3 Hello, built by hand because no writer here produces version 3.
        QByteArray hello = rawFrame(quint8(MessageType::Hello), 5, be32(3) + be32(1), 3);
        FrameReader reader;
        // A default reader reads the answer, so the answer frame must be version 1.
        reader.append(terminal.receive(hello).replies);
        Message answer;
        QCOMPARE(reader.next(answer), FrameReader::Result::Message);
        // The answer names Version2 as the terminal's own version, and the session closes after
        // it.
        QCOMPARE(answer, reply(5, Status::UnsupportedVersion, Version2));
        QVERIFY(terminal.closing());
    }
};

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTerminalProtocol)
#include "tst_terminalprotocol.moc"
