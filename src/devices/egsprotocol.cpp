/*
 * Builds and reads the eight-byte EGS frames, reassembles them from the serial byte stream, and
 * steps the timed bus sequences. EgsFramer turns raw reads into frames, and EgsSequencer::receive
 * reads each frame according to its mode. tick advances a counter that addressingStep and the
 * start branch turn into reopen, send and terminals calls on the EgsBus. receive can set the
 * counter to 1003 when addressing ends, so the next tick lands on 1004, where the rows are read.
 * end() returns every run to pass mode.
 */
#include "egsprotocol.h"

#include "metin.h"

#include <QStringList>

namespace egs {

EgsFrame addressingStart()
{
    return {0x01, 0x32, 0xAA, 0x01, 0xFF, 0xFF, 0xFF, 0x09};
}

EgsFrame addressingQuery()
{
    return {0x01, 0x07, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x09};
}

EgsFrame numberAssignment(quint8 address, quint8 cihazno)
{
    return {address, 0x19, 0x84, cihazno, 0x19, 0x19, 0x19, 0x09};
}

EgsFrame busStart(quint8 count)
{
    return {0x01, 0x00, count, 0x01, 0x01, 0xFF, 0xFF, 0x09};
}

std::optional<EgsFrame> verdict(int cihazno, int gecisdurum)
{
    if (cihazno < 0 || cihazno > 0xFF)
        return std::nullopt;
    // An allowed exit goes out as 1. Any other value is sent as it is, cut to its low byte.
    const int s = gecisdurum == 3 ? 1 : gecisdurum;
    return EgsFrame{quint8(cihazno), quint8(s), 0x02, 0x01, 0x01, 0xFF, 0xFF, 0x09};
}

QString text(const EgsFrame &frame)
{
    QStringList pairs;
    for (quint8 b : frame)
        pairs << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(u' ');
}

QByteArray bytes(const EgsFrame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
}

static bool marked(const EgsFrame &f)
{
    return f[6] == PassMark && f[7] == PassMark;
}

std::optional<Pass> pass(const EgsFrame &f)
{
    if (!marked(f))
        return std::nullopt;
    Pass p;
    p.cihazno = f[0];
    // Bytes 2 to 5 are read high byte first: 00 00 01 02 gives 258.
    p.cardNumber = quint32(f[2]) << 24 | quint32(f[3]) << 16 | quint32(f[4]) << 8 | quint32(f[5]);
    p.kartno = SayiYaz(10, 0, 1, true, double(p.cardNumber));
    return p;
}

std::optional<quint8> addressingAnswer(const EgsFrame &f)
{
    if (f[1] == 0x07 && f[2] == 0x02 && f[3] == 0x01 && f[4] == 0x01 && marked(f))
        return f[0];
    return std::nullopt;
}

bool addressingEnd(const EgsFrame &f)
{
    // No AB marks are checked here, so such a frame reaches receive only when the framer was told
    // addressing is under way.
    return f[0] == 0 && f[1] == 0 && f[2] == 0;
}

} // namespace egs

QList<EgsFrame> EgsFramer::feed(QByteArrayView bytes, bool addressing)
{
    m_pending.append(bytes);
    QList<EgsFrame> frames;
    qsizetype at = 0;
    // The window slides one byte on a miss and jumps eight on a match. For example, FF followed by
    // a pass frame fails at 0, matches at 1, and leaves at at 9.
    while (m_pending.size() - at >= 8) {
        EgsFrame f;
        for (int i = 0; i < 8; ++i)
            f[i] = quint8(m_pending.at(at + i));
        if ((f[6] == egs::PassMark && f[7] == egs::PassMark) || (addressing && egs::addressingEnd(f))) {
            frames << f;
            at += 8;
        } else {
            ++at;
        }
    }
    // Everything before at is consumed, so fewer than eight bytes remain for the next read.
    m_pending.remove(0, at);
    return frames;
}

bool EgsSequencer::startBus()
{
    if (m_running)
        return false;
    m_mode = Mode::Pass;
    // The first tick is 1486, which does nothing; 1487 reopens the port and 1488 starts the bus,
    // about 750 ms after the start.
    m_tick = 1485;
    m_busy = true;
    m_running = true;
    return true;
}

void EgsSequencer::startAddressing()
{
    m_count = 0;
    m_busy = true;
    // Unlike startBus, this does not check for a running sequence, so it restarts the counter from
    // 0 whatever was running.
    m_tick = 0;
    m_running = true;
}

bool EgsSequencer::dsrChanged(bool on)
{
    // Only a line coming on counts, and only once m_busy has been cleared by the end of a
    // sequence.
    return on && !m_busy && startBus();
}

EgsSequencer::TickResult EgsSequencer::tick()
{
    if (!m_running)
        return TickResult::Ended;
    const int t = ++m_tick;
    // This is reset every tick, so PortFailed reflects only a reopen made in this tick.
    m_portFailed = false;
    // Ticks from 1451 to 1486 do nothing.
    if (t <= 1450) {
        addressingStep(t);
    } else if (t == 1487) {
        m_portFailed = !m_bus.reopen();
    } else if (t == 1488) {
        // The terminal count is capped at 255 to fit the one-byte field.
        m_bus.send(egs::busStart(quint8(qMin(m_bus.terminals().size(), qsizetype(0xFF)))));
        end();
    }
    if (m_portFailed) {
        end();
        return TickResult::PortFailed;
    }
    return m_running ? TickResult::Going : TickResult::Ended;
}

void EgsSequencer::addressingStep(int t)
{
    // n is the count before this tick. At 1004 the range test below still uses the answers
    // counted; from 1005 on, it uses the table's row count.
    const int n = m_count;
    if (t == 1 || t == 3) {
        m_portFailed = !m_bus.reopen();
    } else if (t == 2) {
        m_bus.send(egs::addressingStart());
        m_mode = Mode::Addressing;
    } else if (t == 4) {
        m_bus.send(egs::addressingQuery());
    } else if (t == 1004) {
        m_rows = m_bus.terminals();
        m_row = 0;
        m_count = int(m_rows.size());
    } else if (t == 1005) {
        // A failure here is not stored in m_portFailed, so it never ends the run.
        m_bus.reopen(); // the run goes on whether or not it opened
    } else if (t >= 1006 && t <= 1006 + 2 * n) {
        // With N = 2: 1005 reopens, 1006 sends row 0, 1007 reopens, 1008 sends row 1, 1009
        // reopens, 1010 sends row 1 again, and 1011 starts the bus.
        if (t % 2 != 0) {
            m_bus.reopen();
        } else if (!m_rows.isEmpty()) {
            // Past the last row the last one stays current, so its frame goes out twice.
            const EgsBus::Terminal &row = m_rows.at(qMin(m_row, m_rows.size() - 1));
            // A row whose number or address does not fit in a byte sends nothing but still moves
            // on to the next row.
            if (row.cihazadres >= 0 && row.cihazadres <= 0xFF && row.cihazno >= 0 && row.cihazno <= 0xFF)
                m_bus.send(egs::numberAssignment(quint8(row.cihazadres), quint8(row.cihazno)));
            ++m_row;
        }
    }
    // With no rows, nothing is numbered, and tick 1007 starts the bus with 0 terminals.
    if (!m_portFailed && t == 1007 + 2 * m_count) {
        m_bus.send(egs::busStart(quint8(qMin(m_count, 0xFF))));
        end();
    }
}

void EgsSequencer::end()
{
    // A run that heard no end of addressing still ends with frames taken as passes.
    m_mode = Mode::Pass;
    m_running = false;
    m_busy = false;
    m_rows.clear();
}

EgsSequencer::Event EgsSequencer::receive(const EgsFrame &frame)
{
    Event e;
    if (m_mode == Mode::Pass) {
        if (const auto p = egs::pass(frame)) {
            e.kind = Event::Pass;
            e.pass = *p;
        }
        return e;
    }
    // Answers belong to the listening ticks; once the numbering has begun they would
    // change the count it works through.
    if (m_tick > 1003)
        return e;
    if (const auto address = egs::addressingAnswer(frame)) {
        ++m_count;
        e.kind = Event::Terminal;
        e.cihazadres = *address;
    } else if (egs::addressingEnd(frame)) {
        // 1003 rather than 1004, because tick increments first and then reads the rows at 1004.
        m_tick = 1003;
        m_mode = Mode::Pass;
        e.kind = Event::AddressingEnd;
    }
    return e;
}
