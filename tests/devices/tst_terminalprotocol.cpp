#include "terminalprotocol.h"
#include "terminalsession.h"

#include <QtTest>

using namespace terminalprotocol;

Q_DECLARE_METATYPE(terminalprotocol::Message)

namespace {

// A frame with any payload and a correct checksum, for frames encode() would never write.
QByteArray rawFrame(quint8 type, quint16 sequence, const QByteArray &payload, quint8 version = Version1)
{
    QByteArray frame;
    frame.append(char(Sync1)).append(char(Sync2)).append(char(version)).append(char(type));
    frame.append(char(sequence >> 8)).append(char(sequence & 0xFF));
    frame.append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    frame.append(payload);
    const quint16 crc = crc16(QByteArrayView(frame).sliced(2));
    return frame.append(char(crc >> 8)).append(char(crc & 0xFF));
}

QByteArray be32(qint32 v)
{
    const quint32 u = quint32(v);
    const char bytes[] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    return QByteArray(bytes, 4);
}

QByteArray textField(const QByteArray &utf8)
{
    const char length[] = {char(utf8.size() >> 8), char(utf8.size() & 0xFF)};
    return QByteArray(length, 2) + utf8;
}

Message passMessage(const QString &enroll, qint32 number)
{
    return Message{MessageType::Pass, 0, {number, 0, 0, 1, 2024, 2, 29, 23, 59, 58, 0}, enroll};
}

} // namespace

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
        QCOMPARE(encode(reply(1, Status::Ok)).toHex(' '),
                 QByteArray("a5 5a 01 80 00 01 00 0a 00 00 00 00 00 00 00 00 00 00 d1 62"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<Message>("message");
        QTest::newRow("hello") << Message{MessageType::Hello, 1, {Version1, 7}, {}};
        QTest::newRow("read value") << Message{MessageType::ReadValue, 2, {1, ItemNetworkLink}, {}};
        QTest::newRow("subscribe") << Message{MessageType::Subscribe, 3, {1, 0xFFFF}, {}};
        QTest::newRow("open door") << Message{MessageType::OpenDoor, 4, {1, 30}, {}};
        QTest::newRow("play sound") << Message{MessageType::PlaySound, 5, {2}, {}};
        QTest::newRow("clear screen") << Message{MessageType::ClearScreen, 6, {}, {}};
        QTest::newRow("write line") << Message{MessageType::WriteLine, 7, {1, 0}, QStringLiteral("  İzin verildi  ")};
        QTest::newRow("empty line") << Message{MessageType::WriteLine, 8, {3, 0}, QString()};
        QTest::newRow("screen flag") << Message{MessageType::QueryScreenFlag, 9, {1}, {}};
        QTest::newRow("end message") << Message{MessageType::EndMessage, 10, {1}, {}};
        QTest::newRow("end session") << Message{MessageType::EndSession, 0xFFFF, {1}, {}};
        QTest::newRow("reply") << reply(11, Status::UnknownItem, -5, QStringLiteral("Çıkış"));
        QTest::newRow("pass") << passMessage(QStringLiteral("00504"), 504);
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
        for (qsizetype i = 0; i + 1 < frame.size(); ++i) {
            reader.append(frame.sliced(i, 1));
            QCOMPARE(reader.next(out), FrameReader::Result::NeedMore);
        }
        reader.append(frame.last(1));
        QCOMPARE(reader.next(out), FrameReader::Result::Message);
        QCOMPARE(out, message);
        QCOMPARE(reader.next(out), FrameReader::Result::NeedMore);

        // Two frames in one read.
        FrameReader both;
        both.append(frame + frame);
        QCOMPARE(both.next(out), FrameReader::Result::Message);
        QCOMPARE(both.next(out), FrameReader::Result::Message);
        QCOMPARE(out, message);
        QCOMPARE(both.next(out), FrameReader::Result::NeedMore);
    }

    void brokenStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = encode(Message{MessageType::PlaySound, 1, {2}, {}});
        QByteArray badCrc = good;
        badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 1);
        QByteArray tooLong = rawFrame(quint8(MessageType::WriteLine), 1, {});
        tooLong[6] = char((MaxPayload + 1) >> 8);
        tooLong[7] = char((MaxPayload + 1) & 0xFF);
        const QByteArray row = be32(1) + be32(0);

        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.0\r\n");
        QTest::newRow("second sync byte") << QByteArray("\xA5\x00", 2);
        QTest::newRow("other version") << rawFrame(quint8(MessageType::PlaySound), 1, be32(2), 2);
        QTest::newRow("length over the limit") << tooLong.first(HeaderSize1);
        QTest::newRow("checksum") << badCrc;
        QTest::newRow("too few values") << rawFrame(quint8(MessageType::OpenDoor), 1, be32(1));
        QTest::newRow("too many values") << rawFrame(quint8(MessageType::PlaySound), 1, be32(1) + be32(2));
        QTest::newRow("no text length") << rawFrame(quint8(MessageType::WriteLine), 1, row);
        QTest::newRow("text shorter than said")
            << rawFrame(quint8(MessageType::WriteLine), 1, row + textField("abcde").first(5));
        QTest::newRow("bytes after the text")
            << rawFrame(quint8(MessageType::WriteLine), 1, row + textField("ab") + "c");
        QTest::newRow("text over the limit")
            << rawFrame(quint8(MessageType::WriteLine), 1, row + textField(QByteArray(MaxTextBytes + 1, 'a')));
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
        reader.append(encode(Message{MessageType::PlaySound, 2, {2}, {}}));
        QCOMPARE(reader.next(out), FrameReader::Result::Error);
    }

    void unknownTypeIsSkipped()
    {
        FrameReader reader;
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
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("action");
        const auto frame = [](MessageType type, QList<qint32> values, const QString &text = {}) {
            return encode(Message{type, 42, values, text});
        };
        QTest::newRow("hello") << frame(MessageType::Hello, {Version1, 1}) << 0 << int(Version1) << "";
        QTest::newRow("hello of a later version")
            << frame(MessageType::Hello, {Version1 + 1, 1}) << 3 << int(Version1) << "";
        QTest::newRow("network link") << frame(MessageType::ReadValue, {1, 13}) << 0 << 1 << "";
        QTest::newRow("serial link") << frame(MessageType::ReadValue, {1, 14}) << 0 << 1 << "";
        QTest::newRow("unknown item") << frame(MessageType::ReadValue, {1, 99}) << 2 << 0 << "";
        QTest::newRow("subscribe") << frame(MessageType::Subscribe, {1, 0x7FFF}) << 0 << 0 << "subscribe 32767";
        QTest::newRow("open door") << frame(MessageType::OpenDoor, {1, 30}) << 0 << 0 << "door-open 30";
        QTest::newRow("sound") << frame(MessageType::PlaySound, {2}) << 0 << 0 << "sound 2";
        QTest::newRow("clear") << frame(MessageType::ClearScreen, {}) << 0 << 0 << "clear";
        QTest::newRow("line") << frame(MessageType::WriteLine, {2, 0}, QStringLiteral("     00504")) << 0 << 0
                              << "line 2 0 \"     00504\"";
        QTest::newRow("line quoted") << frame(MessageType::WriteLine, {1, 0}, QStringLiteral("İ \"a\" \\ \n")) << 0 << 0
                                     << "line 1 0 \"İ \\\"a\\\" \\\\ \\x0a\"";
        QTest::newRow("screen flag") << frame(MessageType::QueryScreenFlag, {1}) << 0 << 1 << "";
        QTest::newRow("end message") << frame(MessageType::EndMessage, {1}) << 0 << 0 << "end-message";
        QTest::newRow("end session") << frame(MessageType::EndSession, {1}) << 0 << 0 << "end-session";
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
        QCOMPARE(actions, action.isEmpty() ? QStringList() : QStringList{action});
        QVERIFY(!session.closing());
    }

    void terminalDropsABrokenHost()
    {
        TerminalSession session;
        const QByteArray good = encode(Message{MessageType::ClearScreen, 1, {}, {}});
        const TerminalSession::Received received = session.receive(good + "junk" + good);
        QCOMPARE(received.replies, encode(reply(1, Status::Ok)));
        QVERIFY(session.closing());
        QCOMPARE(received.actions, QStringList{QStringLiteral("clear")});
    }

    void passEvents_data()
    {
        QTest::addColumn<QString>("enroll");
        QTest::addColumn<int>("number");
        QTest::newRow("number") << "504" << 504;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("not a number") << "A12" << -1;
        QTest::newRow("beyond 32 bits") << "99999999999" << -1;
    }

    void passEvents()
    {
        QFETCH(QString, enroll);
        QFETCH(int, number);
        const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 58));
        TerminalSession session;
        FrameReader reader;
        reader.append(session.pass(0, enroll, at));
        Message event;
        QCOMPARE(reader.next(event), FrameReader::Result::Message);
        QCOMPARE(event, passMessage(enroll, number));
    }

    void passEventsFollowTheMask()
    {
        TerminalSession session;
        session.receive(encode(Message{MessageType::Subscribe, 1, {1, 0}, {}}));
        QVERIFY(session.pass(0, QStringLiteral("1"), QDateTime::currentDateTime()).isEmpty());
        session.receive(encode(Message{MessageType::Subscribe, 2, {1, 0x7FFF}, {}}));
        QVERIFY(!session.pass(0, QStringLiteral("1"), QDateTime::currentDateTime()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTerminalProtocol)
#include "tst_terminalprotocol.moc"
