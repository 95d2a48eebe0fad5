#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The EGS bus: card terminals on one serial line (9600 baud 8N1), spoken to in frames of
// eight bytes in both directions. Numbers on the bus are one byte: terminal numbers,
// addresses and counts above 255 cannot be sent.

using EgsFrame = std::array<quint8, 8>;

namespace egs {

constexpr int BaudRate = 9600;
constexpr quint8 PassMark = 0xAB; // bytes 6 and 7 of every frame a terminal sends, but the end of addressing

EgsFrame addressingStart(); // 01 32 AA 01 FF FF FF 09
EgsFrame addressingQuery(); // 01 07 FF 01 FF FF FF 09
// A 19 84 T 19 19 19 09: the terminal that answered with address A takes number T.
EgsFrame numberAssignment(quint8 address, quint8 cihazno);
// 01 00 C 01 01 FF FF 09: the bus runs with C terminals.
EgsFrame busStart(quint8 count);
// T S 02 01 01 FF FF 09 for `gecisdurum` S, an allowed exit (3) sent as an allowed entry (1).
// None for a terminal number that cannot be on the bus.
std::optional<EgsFrame> verdict(int cihazno, int gecisdurum);

// "01 32 AA 01 FF FF FF 09"
QString text(const EgsFrame &frame);
QByteArray bytes(const EgsFrame &frame);

// What a terminal frame says.
struct Pass
{
    int cihazno = 0;
    quint32 cardNumber = 0;
    QString kartno; // the card number in ten digits, as the engine is given it
};
// T x C3 C2 C1 C0 AB AB
std::optional<Pass> pass(const EgsFrame &frame);
// A 07 02 01 01 x AB AB: the terminal with address A answers the addressing query.
std::optional<quint8> addressingAnswer(const EgsFrame &frame);
// 00 00 00 x x x x x
bool addressingEnd(const EgsFrame &frame);

} // namespace egs

// Gathers the bytes of the line into frames. A read of the port brings any part of a
// frame (at 9600 baud eight bytes take 8 ms), so bytes are kept until eight are there;
// a frame is taken where it ends with AB AB (or, while addressing, where it begins with
// 00 00 00), and otherwise the first byte is dropped and the next one tried, so garbage
// on the line costs the frames it overlaps and no more.
class EgsFramer
{
public:
    QList<EgsFrame> feed(QByteArrayView bytes, bool addressing);
    void clear() { m_pending.clear(); }
    qsizetype pending() const { return m_pending.size(); }

private:
    QByteArray m_pending; // fewer than eight bytes between calls
};

// The bus as the sequencer drives it.
class EgsBus
{
public:
    virtual ~EgsBus() = default;
    // DTR off, close the port, open it, DTR on; false when the port did not open.
    virtual bool reopen() = 0;
    virtual void send(const EgsFrame &frame) = 0;
    struct Terminal
    {
        int cihazno = 0;
        int cihazadres = 0;
    };
    // The rows of the terminal table, in the order of its data set.
    virtual QList<Terminal> terminals() = 0;
};

// The timed sequences of the bus, one step per tick of 250 ms, and the meaning of the
// frames that arrive. The tick counter t runs:
//   auto-addressing   1, 3 reopen the port; 2 addressing start (frames now answer the
//                     addressing); 4 addressing query; 5 to 1003 the terminals answer
//                     (the end of addressing jumps to 1003); 1004 N = rows of the table;
//                     1005 and the odd ticks up to 1006 + 2N reopen the port, the even
//                     ones assign the numbers row after row (the last row twice); 1007 + 2N
//                     starts the bus with N terminals and ends the run.
//   start sequence    from 1485: 1487 reopens the port, 1488 starts the bus with the rows
//                     of the table and ends the run.
class EgsSequencer
{
public:
    static constexpr int TickMs = 250;
    enum class Mode { Pass, Addressing };
    enum class TickResult { Going, Ended, PortFailed };

    explicit EgsSequencer(EgsBus &bus)
        : m_bus(bus)
    {}

    // The start sequence: frames are passes, t = 1485. Ignored while a sequence runs (the
    // main window starts it again each time it shows).
    bool startBus();
    // Auto-addressing from t = 0 with no terminal counted.
    void startAddressing();
    // One tick; after Ended or PortFailed the timer stops. A port that does not reopen
    // where the run cannot go on without it (ticks 1, 3, 1487) ends the run.
    TickResult tick();
    // The DSR line: coming on while no sequence runs and the first has ended starts the
    // bus again (the terminals were powered up).
    bool dsrChanged(bool on);

    struct Event
    {
        enum Kind { None, Pass, Terminal, AddressingEnd } kind = None;
        egs::Pass pass;
        int cihazadres = 0; // Terminal: its address; its number is terminalCount()
    };
    // One frame from the line: a pass, or while addressing a terminal that answered
    // (numbered from 1 in the order of answers) or the end of addressing (the run
    // goes on at 1004 with the next tick, frames are passes again).
    Event receive(const EgsFrame &frame);

    bool running() const { return m_running; }
    bool busy() const { return m_busy; }
    Mode mode() const { return m_mode; }
    int tickCount() const { return m_tick; }
    int terminalCount() const { return m_count; }

private:
    void addressingStep(int t);
    void end();

    EgsBus &m_bus;
    int m_tick = 0;
    int m_count = 0; // N
    Mode m_mode = Mode::Pass;
    bool m_busy = true; // from creation until the first sequence has ended
    bool m_running = false;
    bool m_portFailed = false;
    QList<EgsBus::Terminal> m_rows; // the rows being numbered
    qsizetype m_row = 0;
};
