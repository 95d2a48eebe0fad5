/*
 * The MW line's wire format and poll bookkeeping. The mw functions build polls and verdicts.
 * MwReceiveBuffer filters incoming bytes and cuts out answers that begin with "$CA". MwPollList
 * keeps one entry per terminal with a miss counter and the position being polled, and it remembers
 * the last card so that verdict can answer it.
 */
#include "mwprotocol.h"

#include "metin.h"

namespace mw {

QString numberText(int cihazno)
{
    // Pads to three digits: 7 gives "007"; 1234 stays "1234".
    return QString::number(cihazno).rightJustified(3, u'0');
}

QByteArray poll(const QString &numberText)
{
    // For terminal 7 the poll is "%CA007**\r".
    return "%CA" + numberText.toLatin1() + "**\r";
}

QByteArray verdict(const QString &numberText, const QString &kart, bool allowed)
{
    return "%AP" + numberText.toLatin1() + kart.toLatin1() + (allowed ? "Y" : "N") + "**\r";
}

} // namespace mw

static bool kept(char c)
{
    // Other bytes are dropped, so they cannot shift the fixed field positions take reads.
    return c == '$' || c == '*' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == 'A' || c == 'C' || c == 'N'
           || c == 'O' || c == 'R' || c == 'Y';
}

void MwReceiveBuffer::append(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (kept(c))
            m_text += QLatin1Char(c);
    }
    // Only the newest Limit characters are kept.
    if (m_text.size() > Limit)
        m_text.remove(0, m_text.size() - Limit);
}

std::optional<mw::Answer> MwReceiveBuffer::take()
{
    for (;;) {
        const qsizetype start = m_text.indexOf(QLatin1String("$CA"));
        if (start < 0)
            return std::nullopt;
        // Text before "$CA" is discarded.
        m_text.remove(0, start);
        // An answer needs index 16: the number at 3 to 5, the card flag Y at 6, eight card
        // characters at 7 to 14.
        if (m_text.size() <= 16)
            return std::nullopt; // the rest has not arrived
        if (m_text.at(16) != u'*') {
            // Without a star at 16 the "$CA" is dropped and the next one is searched for.
            m_text.remove(0, 3);
            continue;
        }
        mw::Answer a{m_text.mid(3, 3), m_text.at(6) == u'Y', m_text.mid(7, 8)};
        // Of the closing stars the first may be missing: the answer ends at the first
        // star, or at the second where two follow each other.
        const qsizetype star = m_text.indexOf(u'*');
        // With the first star at 15 and another at 16, end is 17 and both stars go.
        const qsizetype end = star + 1 < m_text.size() && m_text.at(star + 1) == u'*' ? star + 2 : star + 1;
        m_text.remove(0, end);
        return a;
    }
}

void MwPollList::build(const QList<int> &cihazNolari)
{
    m_entries.clear();
    for (int no : cihazNolari)
        m_entries.append({0, no, mw::numberText(no)});
    m_position = 0;
}

int MwPollList::answerMs() const
{
    // Up to five misses the normal wait is used; above that the put-aside wait.
    return current().misses <= 5 ? mw::AnswerMs : mw::PutAsideAnswerMs;
}

void MwPollList::timedOut()
{
    if (m_entries.isEmpty())
        return;
    quint8 &m = m_entries[m_position].misses;
    // Misses go 0, 1, 2; the third jumps to 50, after which each timeout counts down. At 10 a
    // decrement gives 9, which resets to 0, so 41 timeouts after the jump the terminal is back to
    // normal.
    if (m > 5) {
        --m;
        if (m < 10)
            m = 0;
    } else {
        ++m;
        if (m >= 3)
            m = 50;
    }
    next();
}

void MwPollList::next()
{
    // Wraps around: with three entries, position 2 goes to 0.
    if (!m_entries.isEmpty())
        m_position = (m_position + 1) % int(m_entries.size());
}

MwPollList::Outcome MwPollList::answered(const mw::Answer &answer)
{
    Outcome o;
    // An answer from another terminal, or an empty list, gives the default Outcome.
    if (m_entries.isEmpty() || answer.numberText != current().numberText)
        return o;
    if (!answer.card) {
        o.kind = Outcome::NoCard;
        return o;
    }
    // The raw card text is kept for verdict; the pass gets the text hextodec makes of it.
    m_entries[m_position].misses = 0;
    m_lastCard = answer.kart;
    bool ok = false;
    const int no = answer.numberText.toInt(&ok);
    o.kind = Outcome::Card;
    // A number that is not numeric gives -1.
    o.cihazno = ok ? no : -1;
    o.kartno = hextodec(m_lastCard, QStringLiteral("0"), 10);
    return o;
}

std::optional<QByteArray> MwPollList::verdict(int gecisdurum) const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    // Only gecisdurum 1 or 3 is sent as allowed (Y); any other as refused (N).
    return mw::verdict(current().numberText, m_lastCard, gecisdurum == 1 || gecisdurum == 3);
}
