/*
 * Simulates the card terminals of an EGS bus behind a pseudo-terminal. Bytes from the host are cut
 * into 8-byte frames that end with 09, and frame() turns each into one output line; an addressing
 * query also makes the terminals in m_addresses that are not in m_silent answer after a delay.
 * command() takes lines from standard input: it writes card frames or raw bytes to the line, or
 * changes m_addresses and m_silent, which the next addressing query uses.
 */
#include "egsbussimulator.h"

#include <QTimer>

EgsBusSimulator::EgsBusSimulator(QObject *parent)
    : QObject(parent)
{
    // Everything the host writes arrives through received.
    connect(&m_line, &PseudoTerminal::received, this, &EgsBusSimulator::received);
}

void EgsBusSimulator::received(const QByteArray &bytes)
{
    // Every frame of the host ends with 09; bytes before a frame that does not are
    // dropped one at a time until one does.
    m_pending.append(bytes);
    // Frames may arrive split or with junk before them: with the bytes AA plus a complete frame,
    // the window starting at AA does not end with 09, so AA is dropped and the frame is then read;
    // fewer than 8 bytes wait for the next write.
    while (m_pending.size() >= 8) {
        if (quint8(m_pending.at(7)) != 0x09) {
            m_pending.remove(0, 1);
            continue;
        }
        EgsFrame f;
        for (int i = 0; i < 8; ++i)
            f[i] = quint8(m_pending.at(i));
        m_pending.remove(0, 8);
        frame(f);
    }
}

void EgsBusSimulator::frame(const EgsFrame &f)
{
    // Two upper-case hex digits, e.g. 10 becomes "0A".
    const auto hex = [](quint8 b) {
        return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    };
    // Order matters: exact frames are matched first, and busStart(f[2]) is built from the frame's
    // own count byte, so any count matches.
    if (f == egs::addressingStart()) {
        Q_EMIT output(QStringLiteral("addressing-start"));
    } else if (f == egs::addressingQuery()) {
        Q_EMIT output(QStringLiteral("addressing-query"));
        // The terminals answer one after another, and the bus master ends the round.
        QByteArray answers;
        // Answers follow the order of m_addresses, one 8-byte frame each, and a frame of eight
        // zeros ends the round.
        for (quint8 a : std::as_const(m_addresses)) {
            if (!m_silent.contains(a))
                answers += egs::bytes({a, 0x07, 0x02, 0x01, 0x01, 0x00, egs::PassMark, egs::PassMark});
        }
        answers += egs::bytes({0, 0, 0, 0, 0, 0, 0, 0});
        // Sent 50 ms later as a single write; the lambda keeps its own copy of the answers, and
        // with this as context the timer is dropped if the simulator is destroyed.
        QTimer::singleShot(50, this, [this, answers] { m_line.write(answers); });
    } else if (f[1] == 0x19 && f[2] == 0x84 && f[4] == 0x19 && f[5] == 0x19 && f[6] == 0x19) {
        // E.g. f[0] = 0x2A and f[3] = 5 give "assign 2A 5".
        Q_EMIT output(QStringLiteral("assign %1 %2").arg(hex(f[0])).arg(f[3]));
    } else if (f == egs::busStart(f[2])) {
        Q_EMIT output(QStringLiteral("bus-start %1").arg(f[2]));
    } else if (f[2] == 0x02 && f[3] == 0x01 && f[4] == 0x01 && f[5] == 0xFF && f[6] == 0xFF) {
        Q_EMIT output(QStringLiteral("verdict %1 %2").arg(f[0]).arg(f[1]));
    } else {
        Q_EMIT output(QStringLiteral("frame ") + egs::text(f));
    }
}

// Parses text in the given base and returns false if it is not a number or is above 255; the
// truncated value is still stored, e.g. "1FF" in base 16 stores 0xFF and returns false.
static bool byteOf(const QString &text, int base, quint8 *value)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, base);
    *value = quint8(v);
    return ok && v <= 0xFF;
}

QString EgsBusSimulator::command(const QString &line)
{
    // simplified() collapses runs of whitespace, so extra spaces between words do no harm.
    const QStringList w = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (w.isEmpty())
        return {};
    const QString &c = w.first();
    if (c == u"quit") {
        Q_EMIT quitRequested();
        return {};
    }
    // The card number is a 32-bit decimal value sent high byte first: 305419896 (0x12345678) gives
    // bytes 12 34 56 78.
    if (c == u"card" && w.size() == 3) {
        quint8 t;
        bool ok = false;
        const quint32 card = w.at(2).toUInt(&ok);
        if (!byteOf(w.at(1), 10, &t) || !ok)
            return QStringLiteral("card NUMBER CARD: a terminal number to 255 and a card number");
        m_line.write(egs::bytes({t, 0x00, quint8(card >> 24), quint8(card >> 16), quint8(card >> 8), quint8(card),
                                 egs::PassMark, egs::PassMark}));
        return {};
    }
    if (c == u"addresses" || c == u"silent" || c == u"talk" || c == u"raw") {
        QList<quint8> bytes;
        // Every byte is checked before any state changes, so one bad byte leaves the addresses,
        // silent set and line untouched.
        for (const QString &b : w.mid(1)) {
            quint8 v;
            if (!byteOf(b, 16, &v))
                return QStringLiteral("\"%1\" is not a byte in hexadecimal").arg(b);
            bytes << v;
        }
        // "addresses" with no bytes empties the list, so no terminal answers addressing.
        if (c == u"addresses")
            m_addresses = bytes;
        else if (c == u"silent")
            m_silent.unite(QSet<quint8>(bytes.begin(), bytes.end()));
        else if (c == u"talk")
            m_silent.subtract(QSet<quint8>(bytes.begin(), bytes.end()));
        else
            m_line.write(QByteArray(reinterpret_cast<const char *>(bytes.constData()), bytes.size()));
        return {};
    }
    // A known word with the wrong number of words, such as "card 5", also ends up here.
    return QStringLiteral("unknown command: %1").arg(line.trimmed());
}
