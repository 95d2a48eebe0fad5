/*
 * Simulates an MW line of card terminals behind a pseudo-terminal. Host bytes are split into
 * messages at each CR, and message() decodes each one into an output line. A poll of a known
 * terminal that is not silent is answered after m_delay ms with the card stored for it in m_cards,
 * which is then cleared so each card is answered only once. command() stores cards and switches
 * terminals silent or talking; it refuses numbers that were not added with addTerminal.
 */
#include "mwlinesimulator.h"

#include "mwprotocol.h"

#include <QTimer>

MwLineSimulator::MwLineSimulator(QObject *parent)
    : QObject(parent)
{
    connect(&m_line, &PseudoTerminal::received, this, &MwLineSimulator::received);
}

void MwLineSimulator::addTerminal(int cihazno)
{
    // The empty value means no card waiting; adding a terminal again drops any card it had
    // waiting.
    m_cards.insert(mw::numberText(cihazno), QString());
}

void MwLineSimulator::received(const QByteArray &bytes)
{
    m_pending.append(bytes);
    qsizetype end;
    // Each CR ends one message; text after the last CR stays in m_pending until more arrives.
    while ((end = m_pending.indexOf('\r')) >= 0) {
        const QByteArray text = m_pending.left(end);
        m_pending.remove(0, end + 1);
        message(text);
    }
    if (m_pending.size() > 1024)
        m_pending.clear(); // no host writes that much without a CR
}

void MwLineSimulator::message(const QByteArray &text)
{
    const QString t = QString::fromLatin1(text);
    if (t.startsWith(u"%CA") && t.endsWith(u"**")) {
        // The number is what lies between "%CA" and "**": "%CA007**" gives "007".
        const QString number = t.mid(3, t.size() - 5);
        if (m_showPolls)
            Q_EMIT output(QStringLiteral("poll ") + number);
        // Polls are reported before this check, so polls of unknown or silent terminals still show
        // in the output.
        if (!m_cards.contains(number) || m_silent.contains(number))
            return;
        // A reference, so clearing it below empties the stored card and the next poll answers with
        // no card.
        QString &card = m_cards[number];
        const QByteArray answer
            = "$CA" + number.toLatin1() + (card.isEmpty() ? "N00000000" : "Y" + card.toLatin1()) + "**";
        card.clear();
        // The answer is copied into the lambda, so the card can be cleared now.
        QTimer::singleShot(m_delay, this, [this, answer] { m_line.write(answer); });
    } else if (t.startsWith(u"%AP") && t.size() >= 17 && t.endsWith(u"**")) {
        // The number text is what is left between the card, the verdict and the stars.
        const QString rest = t.mid(3, t.size() - 5);
        // The text between "%AP" and "**" is the number, an 8-character card and a one-character
        // verdict: "%AP007" "12345678" "Y**" gives number "007", card "12345678" and verdict "Y".
        const QString number = rest.left(rest.size() - 9);
        Q_EMIT output(QStringLiteral("verdict %1 %2 %3").arg(number, rest.mid(number.size(), 8), rest.right(1)));
    } else {
        Q_EMIT output(QStringLiteral("message ") + t);
    }
}

QString MwLineSimulator::command(const QString &line)
{
    const QStringList w = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (w.isEmpty())
        return {};
    const QString &c = w.first();
    if (c == u"quit") {
        Q_EMIT quitRequested();
        return {};
    }
    if (c == u"raw" && w.size() >= 2) {
        // The text after "raw " is sent with its inner spacing as typed, and no CR is added.
        m_line.write(line.trimmed().mid(4).toLatin1());
        return {};
    }
    bool ok = false;
    // Non-numeric or missing numbers leave ok false, so "foo" alone gives the "no terminal" error
    // before the command word is looked at.
    const QString number = w.size() >= 2 ? mw::numberText(w.at(1).toInt(&ok)) : QString();
    if (!ok || !m_cards.contains(number))
        return QStringLiteral("no terminal \"%1\" on the line").arg(w.value(1));
    if (c == u"card" && w.size() == 3) {
        const quint32 card = w.at(2).toUInt(&ok);
        if (!ok)
            return QStringLiteral("\"%1\" is not a card number").arg(w.at(2));
        // Decimal turned into 8 lower-case hex digits, e.g. 305419896 gives "12345678"; a card not
        // yet answered is replaced.
        m_cards[number] = QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0'));
        return {};
    }
    if (c == u"silent" && w.size() == 2) {
        m_silent.insert(number);
        return {};
    }
    if (c == u"talk" && w.size() == 2) {
        m_silent.remove(number);
        return {};
    }
    return QStringLiteral("unknown command: %1").arg(line.trimmed());
}
