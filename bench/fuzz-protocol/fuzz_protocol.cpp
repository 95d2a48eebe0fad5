// Fuzz target of the terminal protocol: the frame reader, the message layouts and the simulated
// terminal's answers, on any bytes a link may deliver. Besides crashes, leaks and undefined
// behaviour (the sanitizers), it checks that
// - how the bytes are split into reads does not change what is read,
// - every message read encodes to a frame that reads back as the same message,
// - a terminal's answers are well-formed replies, one per request.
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

// Everything a reader gives for `bytes`, handed over in pieces of the given sizes.
QList<Read> readAll(QByteArrayView bytes, QByteArrayView pieceSizes)
{
    FrameReader reader;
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
    // The first byte says how many of the following bytes give the sizes of the reads.
    if (size == 0)
        return 0;
    const qsizetype sizesLength = qMin(qsizetype(data[0] % 8), qsizetype(size - 1));
    const QByteArrayView pieceSizes(data + 1, sizesLength);
    const QByteArrayView bytes(data + 1 + sizesLength, size - 1 - sizesLength);

    const QList<Read> whole = readAll(bytes, {});
    check(readAll(bytes, pieceSizes) == whole, "reads depend on how the bytes arrive");

    int requests = 0;
    for (const Read &read : whole) {
        if (read.result == FrameReader::Result::Message) {
            FrameReader again;
            again.append(encode(read.message));
            Message back;
            check(again.next(back) == FrameReader::Result::Message && back == read.message,
                  "a message does not survive encoding");
        }
        if (read.result != FrameReader::Result::Error)
            ++requests;
    }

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
    for (const Message &message : messages) {
        QFile file(folder.filePath(QStringLiteral("seed-%1").arg(int(message.type), 2, 16, QChar(u'0'))));
        // A leading 0: no read sizes, the frame follows.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1, '\0') + encode(message)) < 0)
            return 1;
    }
    return 0;
}

#endif
