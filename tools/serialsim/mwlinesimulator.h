#pragma once

#include "pseudoterminal.h"

#include <QHash>
#include <QObject>
#include <QSet>

// An MW line of card terminals on a pseudo-terminal. A polled terminal answers with the
// card it has read since its last answer ("Y" and the card in hexadecimal), or with no
// card; a silent one does not answer. Every message the host sends is reported as one
// line of output, decoded:
//   poll NNN | verdict NNN CARD Y|N | message TEXT
// (polls unless `showPolls` is off: the host polls without a pause).
class MwLineSimulator : public QObject
{
    Q_OBJECT
public:
    explicit MwLineSimulator(QObject *parent = nullptr);

    bool open(QString *error = nullptr) { return m_line.open(error); }
    QString path() const { return m_line.path(); }
    void addTerminal(int cihazno);
    void setShowPolls(bool show) { m_showPolls = show; }
    // A terminal's answer leaves after this many ms (the time a terminal takes).
    void setAnswerDelay(int ms) { m_delay = ms; }

    // One command line; returns an error text, or empty:
    //   card NUMBER CARD        the terminal NUMBER reads card CARD (decimal)
    //   silent NUMBER | talk NUMBER
    //   raw TEXT                text put on the line as it is
    //   quit
    QString command(const QString &line);

Q_SIGNALS:
    void output(const QString &line);
    void quitRequested();

private:
    void received(const QByteArray &bytes);
    void message(const QByteArray &text);

    PseudoTerminal m_line;
    QByteArray m_pending;
    QHash<QString, QString> m_cards; // number text → card read and not yet answered ("" none)
    QSet<QString> m_silent;
    bool m_showPolls = true;
    int m_delay = 5;
};
