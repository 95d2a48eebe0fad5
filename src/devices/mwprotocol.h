#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The MW line: card terminals on one serial line (38400 baud 8O1) that speak only when
// polled, in short ASCII messages:
//   poll     "%CA" NNN "**" CR
//   answer   "$CA" NNN F CCCCCCCC "**"   F "Y" when a card was read, C its number in hex
//   verdict  "%AP" NNN CCCCCCCC V "**" CR  V "Y" allowed, "N" refused
// NNN is the terminal's number text: its number padded to three digits with "0".
namespace mw {

constexpr int BaudRate = 38400;
constexpr int AnswerMs = 700;        // the time a terminal has to answer
constexpr int PutAsideAnswerMs = 50; // the time a terminal that keeps missing has

// 7 gives "007", 42 "042"; a longer number keeps all its digits.
QString numberText(int cihazno);
QByteArray poll(const QString &numberText);
// `kart` the eight card characters of the last answer with a card.
QByteArray verdict(const QString &numberText, const QString &kart, bool allowed);

struct Answer
{
    QString numberText; // characters 4 to 6
    bool card = false;  // character 7 is "Y"
    QString kart;       // characters 8 to 15
};

} // namespace mw

// The characters of the line as they arrive, any part of an answer per read, gathered
// into answers. Only the characters an answer is made of are kept; garbage that never
// forms "$CA" is held up to `Limit` characters, beyond which the oldest go.
class MwReceiveBuffer
{
public:
    static constexpr qsizetype Limit = 256;

    void append(QByteArrayView bytes);
    // The first complete answer, taken out of the buffer; none when no answer is complete
    // yet. A "$CA" whose 17th character is not "*" is dropped.
    std::optional<mw::Answer> take();
    const QString &text() const { return m_text; }
    void clear() { m_text.clear(); }

private:
    QString m_text;
};

// The terminals polled one after another, each with its count of misses. A terminal
// that misses three times running is put aside: it is still polled, but given 50 ms to
// answer, until 41 more misses bring it back to 700 ms; an answer with a card brings
// it back at once.
class MwPollList
{
public:
    struct Entry
    {
        quint8 misses = 0;
        int cihazno = 0;
        QString numberText;
    };

    // The active terminals, in the order of the terminal table; the poll starts at the
    // first.
    void build(const QList<int> &cihazNolari);
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry> &entries() const { return m_entries; }
    int position() const { return m_position; }
    // The entry being polled; the list must not be empty.
    const Entry &current() const { return m_entries.at(m_position); }
    // The time the polled terminal has to answer.
    int answerMs() const;
    // The answer time ran out: a miss for the polled terminal; moves to the next.
    void timedOut();
    void next();

    // What an answer means for the poll.
    struct Outcome
    {
        enum Kind { Ignored, NoCard, Card } kind = Ignored;
        int cihazno = -1; // Card: the number in the answer, -1 when it is none
        QString kartno;   // Card: the card in ten decimal digits, for the engine
    };
    // An answer of another terminal than the polled one is ignored. A card resets the
    // terminal's misses and becomes the last card, which the verdict repeats.
    Outcome answered(const mw::Answer &answer);
    const QString &lastCard() const { return m_lastCard; }
    // The verdict for the last card to the polled terminal; none with an empty list.
    std::optional<QByteArray> verdict(int gecisdurum) const;

private:
    QList<Entry> m_entries;
    int m_position = 0;
    QString m_lastCard;
};
