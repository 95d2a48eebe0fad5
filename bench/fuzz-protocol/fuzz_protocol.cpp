// Fuzz target of the terminal protocol: the frame reader of both versions (sealed frames
// included), the message layouts, and the simulated terminal's answers with and without a key,
// on any bytes a link may deliver. Besides crashes, leaks and undefined behaviour (the
// sanitizers), it checks that
// - how the bytes are split into reads does not change what is read,
// - every message read encodes to a frame that reads back as the same message,
// - a terminal without a key answers with well-formed replies, one per request,
// - a terminal with a key does nothing for bytes that do not prove it: no action, no
//   acknowledgement, no authenticated link, and only handshake answers.
// Built with -DWRITE_SEEDS it is instead a program that writes one frame of every message type
// into the folder given, as the starting corpus.

#include "terminalprotocol.h"
#include "terminalsession.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace terminalprotocol;

namespace {

struct Read
{
    FrameReader::Result result = FrameReader::Result::NeedMore;
    Message message;
    bool operator==(const Read &) const = default;
};

// The key of the sealed mode; the terminal with a key gets another one, never given here.
const QByteArray FuzzKey(32, 'k');

// How the bytes are read: as a version 1 link, as a link whose first frame says the version,
// or as a version 2 link after the start, sealed under FuzzKey.
enum class Link { Version1, Any, Sealed };

FrameReader readerFor(Link link)
{
    switch (link) {
    case Link::Version1:
        return FrameReader(Version1);
    case Link::Any:
        return FrameReader(FrameReader::AnyVersion);
    case Link::Sealed:
        break;
    }
    FrameReader reader(Version2);
    reader.authenticate(FuzzKey);
    return reader;
}

// Everything a reader gives for `bytes`, handed over in pieces of the given sizes.
QList<Read> readAll(Link link, QByteArrayView bytes, QByteArrayView pieceSizes)
{
    FrameReader reader = readerFor(link);
    QList<Read> reads;
    qsizetype at = 0;
    qsizetype piece = 0;
    while (at < bytes.size()) {
        qsizetype size = bytes.size() - at;
        if (piece < pieceSizes.size())
            size = qMin(size, qsizetype(quint8(pieceSizes[piece++])) + 1);
        reader.append(bytes.sliced(at, size));
        at += size;
        for (;;) {
            Read read;
            read.result = reader.next(read.message);
            if (read.result == FrameReader::Result::NeedMore)
                break;
            reads.append(read);
            if (read.result == FrameReader::Result::Error)
                return reads;
        }
    }
    return reads;
}

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz-protocol: %s\n", what);
        std::abort();
    }
}

} // namespace

#ifndef WRITE_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte: bits 0-2 say how many of the following bytes give the sizes of the
    // reads, bits 3-4 how the link reads them.
    if (size == 0)
        return 0;
    const qsizetype sizesLength = qMin(qsizetype(data[0] % 8), qsizetype(size - 1));
    const Link link = Link(qMin((data[0] >> 3) & 3, 2));
    const QByteArrayView pieceSizes(data + 1, sizesLength);
    const QByteArrayView bytes(data + 1 + sizesLength, size - 1 - sizesLength);

    const QList<Read> whole = readAll(link, bytes, {});
    check(readAll(link, bytes, pieceSizes) == whole, "reads depend on how the bytes arrive");

    int requests = 0;
    for (const Read &read : whole) {
        if (read.result == FrameReader::Result::Message) {
            // A link whose first frame chose the version has that version's unsealed frames.
            const quint8 version = link == Link::Version1 ? Version1
                                   : link == Link::Sealed ? Version2
                                                          : quint8(bytes[2]);
            FrameReader again = link == Link::Any ? FrameReader(version) : readerFor(link);
            again.append(link == Link::Sealed ? encode(read.message, Version2, 1, FuzzKey)
                                              : encode(read.message, version));
            Message back;
            check(again.next(back) == FrameReader::Result::Message && back == read.message,
                  "a message does not survive encoding");
        }
        if (read.result != FrameReader::Result::Error)
            ++requests;
    }

    // A terminal with a key, which these bytes cannot know, does nothing for them.
    TerminalSession keyed(QByteArray("a key the bytes do not know"));
    const TerminalSession::Received refused = keyed.receive(bytes, {1, false});
    check(refused.actions.isEmpty() && refused.acknowledged.isEmpty() && !refused.authenticated
              && !keyed.authenticated(),
          "a terminal with a key acted for a host that did not prove it");
    FrameReader handshake(FrameReader::AnyVersion);
    handshake.append(refused.replies);
    Message answer;
    FrameReader::Result handshakeResult;
    while ((handshakeResult = handshake.next(answer)) == FrameReader::Result::Message)
        check(answer.type == MessageType::Challenge || answer.type == MessageType::Reply,
              "a terminal with a key answered a host without it with more than its handshake");
    check(handshakeResult == FrameReader::Result::NeedMore, "a terminal's handshake answer does not parse");

    if (link != Link::Version1)
        return 0;
    TerminalSession session;
    FrameReader replies;
    replies.append(session.receive(bytes, {1, false}).replies);
    Message reply;
    int answered = 0;
    FrameReader::Result result;
    while ((result = replies.next(reply)) == FrameReader::Result::Message) {
        check(reply.type == MessageType::Reply, "a terminal answered with something else than a reply");
        ++answered;
    }
    check(result == FrameReader::Result::NeedMore, "a terminal's answer does not parse");
    check(answered == requests, "a request went unanswered");
    check(session.closing() == (!whole.isEmpty() && whole.last().result == FrameReader::Result::Error),
          "the terminal and the reader disagree about a broken stream");
    return 0;
}

#else

#include <QDir>
#include <QFile>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QList<Message> messages = {
        {MessageType::Hello, 1, {Version1, 1}, {}},
        {MessageType::Hello, 1, {Version2, 1}, {}, QByteArray(NonceSize, 'n')},
        {MessageType::Authenticate, 2, {}, {}, QByteArray(ProofSize, 'p')},
        {MessageType::AcknowledgePass, 0, {7}},
        {MessageType::KeepAlive, 0, {}},
        {MessageType::Challenge, 1, {0, Version2}, QStringLiteral("T1"), QByteArray(NonceSize + ProofSize, 'c')},
        {MessageType::Pass, 0, {7, 504, 0, 0, 1, 2024, 2, 29, 23, 59, 58, 0}, QStringLiteral("504")},
        {MessageType::ReadValue, 2, {1, ItemNetworkLink}, {}},
        {MessageType::Subscribe, 3, {1, 0x7FFF}, {}},
        {MessageType::OpenDoor, 4, {1, 30}, {}},
        {MessageType::PlaySound, 5, {2}, {}},
        {MessageType::ClearScreen, 6, {}, {}},
        {MessageType::WriteLine, 7, {1, 0}, QStringLiteral("  İzin verildi  ")},
        {MessageType::QueryScreenFlag, 8, {1}, {}},
        {MessageType::EndMessage, 9, {1}, {}},
        {MessageType::EndSession, 10, {1}, {}},
        reply(11, Status::UnknownItem, -1, QStringLiteral("sorvani-terminal-sim")),
        {MessageType::Pass, 0, {504, 0, 0, 1, 2024, 2, 29, 23, 59, 58, 0}, QStringLiteral("00504")},
    };
    int n = 0;
    for (const Message &message : messages) {
        // A leading byte: no read sizes, and the link: version 1, or version 2 unsealed
        // (the frames of the start), or sealed.
        Layout layout;
        QList<std::pair<char, QByteArray>> seeds;
        if (layoutOf(Version1, quint8(message.type), &layout) && message.values.size() == layout.values
            && message.bytes.size() == layout.bytes)
            seeds.append({char(0), encode(message)});
        if (layoutOf(Version2, quint8(message.type), &layout) && message.values.size() == layout.values
            && message.bytes.size() == layout.bytes) {
            seeds.append({char(1 << 3), encode(message, Version2)});
            seeds.append({char(2 << 3), encode(message, Version2, 1, FuzzKey)});
        }
        for (const auto &[mode, frame] : seeds) {
            QFile file(folder.filePath(QStringLiteral("seed-%1").arg(++n)));
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1, mode) + frame) < 0)
                return 1;
        }
    }
    return 0;
}

#endif
