// Fuzz target of the serial terminals' receive paths: the EGS frame gatherer and the meaning
// of its frames, the MW receive buffer and the poll list's reading of answers, on any bytes a
// line may deliver. Besides crashes and undefined behaviour (the sanitizers), it checks that
// - how the bytes are split into reads does not change the EGS frames gathered,
// - the gatherer never holds a whole frame and gives only frames it may take,
// - the MW buffer stays within its limit, and what it gives is an answer's layout,
// - cards become ten-digit card texts and verdicts keep their layout.
// The first byte chooses the EGS receive mode and the MW terminal numbers; the second the
// sizes of the reads.

#include "egsprotocol.h"
#include "mwprotocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz-serial: %s\n", what);
        std::abort();
    }
}

struct NoBus : EgsBus
{
    bool reopen() override { return true; }
    void send(const EgsFrame &) override {}
    QList<Terminal> terminals() override { return {}; }
};

QList<EgsFrame> egsFrames(QByteArrayView bytes, bool addressing, int pieceSize)
{
    EgsFramer framer;
    QList<EgsFrame> frames;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        frames += framer.feed(bytes.sliced(at, qMin(qsizetype(pieceSize), bytes.size() - at)), addressing);
        check(framer.pending() < 8, "the gatherer holds a whole frame");
    }
    return frames;
}

void fuzzEgs(QByteArrayView bytes, bool addressing, int pieceSize)
{
    const QList<EgsFrame> whole = egsFrames(bytes, addressing, int(qMax(qsizetype(1), bytes.size())));
    check(egsFrames(bytes, addressing, pieceSize) == whole, "the reads' sizes change the frames");
    NoBus bus;
    EgsSequencer seq(bus);
    if (addressing) {
        seq.startAddressing();
        for (int i = 0; i < 4; ++i)
            seq.tick();
    }
    for (const EgsFrame &f : whole) {
        check((f[6] == egs::PassMark && f[7] == egs::PassMark) || (addressing && egs::addressingEnd(f)),
              "a frame taken without its marks");
        const EgsSequencer::Event e = seq.receive(f);
        if (e.kind == EgsSequencer::Event::Pass) {
            check(e.pass.kartno.size() == 10, "a card text not of ten digits");
            check(e.pass.kartno.toULongLong() == e.pass.cardNumber, "the card text is not the card number");
            const auto v = egs::verdict(e.pass.cihazno, 3);
            check(v && (*v)[0] == f[0] && (*v)[1] == 1, "a verdict frame out of its layout");
        }
    }
}

void fuzzMw(QByteArrayView bytes, quint8 choice, int pieceSize)
{
    MwReceiveBuffer buffer;
    MwPollList list;
    list.build({choice % 8, 7, 42, 1000 + choice});
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        buffer.append(bytes.sliced(at, qMin(qsizetype(pieceSize), bytes.size() - at)));
        check(buffer.text().size() <= MwReceiveBuffer::Limit, "the buffer beyond its limit");
        while (const auto a = buffer.take()) {
            check(a->numberText.size() == 3 && a->kart.size() == 8, "an answer out of its layout");
            const MwPollList::Outcome o = list.answered(*a);
            if (o.kind == MwPollList::Outcome::Card) {
                check(o.kartno.size() == 10, "a card text not of ten digits");
                const QByteArray v = *list.verdict(1);
                check(v.startsWith("%AP") && v.endsWith("Y**\r")
                          && v.size() == 3 + list.current().numberText.size() + 8 + 4,
                      "a verdict out of its layout");
            } else if (o.kind == MwPollList::Outcome::NoCard) {
                list.next();
            }
            if ((choice & 0x10) != 0)
                list.timedOut();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const quint8 choice = data[0];
    const int pieceSize = data[1] % 17 + 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    fuzzEgs(bytes, (choice & 1) != 0, pieceSize);
    fuzzMw(bytes, choice, pieceSize);
    return 0;
}
