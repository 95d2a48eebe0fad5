#pragma once

#include "simulatedterminal.h"

#include <map>
#include <memory>

// Several simulated terminals driven by command lines:
//   swipe PORT ENROLL      the terminal reports a pass with that enroll number
//   down PORT / up PORT    the terminal drops its links and refuses connections / listens again
//   screenflag PORT 0|1    the terminal's answer to QueryScreenFlag (0 at start)
//   jam PORT 0|1           the terminal's door cannot be triggered / can again
//   pending PORT           prints "PORT pending N": the passes it keeps unacknowledged
//   quit
// Every thing a host makes a terminal do comes out of output() as "PORT what".
class TerminalSimulator : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False with `error` set when the port cannot be listened on. With a key the terminal
    // speaks version 2 of the protocol, without one version 1.
    bool addTerminal(quint16 port, const QByteArray &key, QString *error);

    // Runs one command line. Gives an error text for a line that is not a command, or an empty
    // text when it ran.
    QString command(const QString &line);

Q_SIGNALS:
    void output(const QString &line);
    void quitRequested();

private:
    SimulatedTerminal *terminal(const QString &port, QString *error) const;

    std::map<quint16, std::unique_ptr<SimulatedTerminal>> m_terminals;
};
