#pragma once

#include "egsprotocol.h"
#include "pseudoterminal.h"

#include <QList>
#include <QObject>
#include <QSet>

// An EGS bus of card terminals on a pseudo-terminal. Terminals answer the addressing
// query with their addresses (all but the silent ones) and the end of addressing; a
// card makes a terminal send its pass frame. Every frame the host sends is reported
// as one line of output, decoded:
//   addressing-start | addressing-query | assign ADDRESS NUMBER | bus-start COUNT |
//   verdict NUMBER STATUS | frame XX XX XX XX XX XX XX XX
// (addresses in hexadecimal, numbers, counts and statuses in decimal).
class EgsBusSimulator : public QObject
{
    Q_OBJECT
public:
    explicit EgsBusSimulator(QObject *parent = nullptr);

    bool open(QString *error = nullptr) { return m_line.open(error); }
    QString path() const { return m_line.path(); }
    // Terminals with these addresses answer the addressing query.
    void setAddresses(const QList<quint8> &addresses) { m_addresses = addresses; }

    // One command line; returns an error text, or empty:
    //   card NUMBER CARD      the terminal NUMBER reads card CARD (decimal)
    //   addresses HEX...      the terminals that answer addressing
    //   silent HEX | talk HEX the terminal with that address does not answer / answers again
    //   raw HEX...            bytes put on the line as they are (noise, broken frames)
    //   quit
    QString command(const QString &line);

Q_SIGNALS:
    void output(const QString &line);
    void quitRequested();

private:
    void received(const QByteArray &bytes);
    void frame(const EgsFrame &f);

    PseudoTerminal m_line;
    QByteArray m_pending;
    QList<quint8> m_addresses;
    QSet<quint8> m_silent;
};
