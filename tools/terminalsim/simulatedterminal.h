#pragma once

#include "terminalsession.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <map>

class QTcpSocket;

// One simulated network terminal on 127.0.0.1: it accepts host links on its port and answers
// them as TerminalSession says, reporting what it is made to do through activity().
//
// Without a key it is a version 1 terminal: every linked host gets every pass, and a pass
// with no host linked is lost. With a key it speaks version 2: it serves the one host that
// proved the key last (a newly authenticated host ends the link of the one before), numbers
// its passes and keeps each until that host acknowledges it, sending what is unacknowledged
// again whenever a host is authenticated, right after the Reply to its Authenticate and
// before it answers anything else.
class SimulatedTerminal : public QObject
{
    Q_OBJECT
public:
    // How the terminal treats requests; the last two show faults a real terminal may have.
    enum class Behaviour {
        Answer,        // as it should
        Silent,        // keeps its links but answers nothing
        DropOnRequest, // drops a link as soon as a request arrives on it, unanswered
    };
    Q_ENUM(Behaviour)

    // A terminal holds at most this many unacknowledged passes; it refuses cards beyond.
    static constexpr int MaxPending = 100000;

    // Port 0 takes a free one; port() tells which once listening.
    explicit SimulatedTerminal(quint16 port = 0, QObject *parent = nullptr);
    ~SimulatedTerminal() override;

    // Before the first link: the key that makes it a version 2 terminal.
    void setKey(const QByteArray &key) { m_key = key; }
    // Keep-alive of version 2 links (the protocol's values unless a test shortens them).
    void setKeepAlive(int sendMs, int silenceMs);

    bool start();
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_port; }

    // Reports a pass. False when it went nowhere: no host linked to a version 1 terminal, or
    // a version 2 terminal that holds MaxPending passes already.
    Q_INVOKABLE bool swipe(const QString &enrollNumber);
    // Down: drops every link and refuses connections. Up: listens again on the same port.
    Q_INVOKABLE bool setDown(bool down);
    bool isDown() const { return !m_server.isListening(); }
    Q_INVOKABLE void setScreenFlag(int flag) { m_terminal.screenFlag = flag; }
    Q_INVOKABLE void setDoorJammed(bool jammed) { m_terminal.doorJammed = jammed; }
    Q_INVOKABLE void setBehaviour(SimulatedTerminal::Behaviour behaviour) { m_behaviour = behaviour; }
    // Acknowledgements are lost on the way (a link that breaks between the host's record and
    // its acknowledgement): the terminal keeps the passes and sends them again on its next link.
    Q_INVOKABLE void setAcknowledgementsLost(bool lost) { m_acknowledgementsLost = lost; }
    // Sends bytes as they are to every linked host.
    Q_INVOKABLE void sendRaw(const QByteArray &bytes);
    // Passes a version 2 terminal keeps for want of an acknowledgement.
    int pending() const { return int(m_pending.size()); }

Q_SIGNALS:
    // "connected", "authenticated", "disconnected", "door-open 5", ... as the simulator prints
    // them after the port.
    void activity(quint16 port, const QString &what);

private:
    struct Link
    {
        TerminalSession session;
        QElapsedTimer opened;   // since the link came
        QElapsedTimer received; // since the host's last frame
        QElapsedTimer sent;     // since this side's last frame
    };
    struct Pending
    {
        QString enrollNumber;
        QDateTime at;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    void serve(QTcpSocket *socket, Link &link, const QByteArray &bytes);
    void send(QTcpSocket *socket, Link &link, const QByteArray &bytes);
    void drop(QTcpSocket *socket);
    void authenticated(QTcpSocket *socket);
    void keepAlive();

    QTcpServer m_server;
    quint16 m_port;
    QByteArray m_key;
    TerminalSession::Terminal m_terminal;
    Behaviour m_behaviour = Behaviour::Answer;
    bool m_acknowledgementsLost = false;
    std::map<QTcpSocket *, Link> m_links;
    QTcpSocket *m_host = nullptr; // the authenticated host of a version 2 terminal
    std::map<quint32, Pending> m_pending;
    quint32 m_nextPass = 1;
    int m_keepAliveMs = terminalprotocol::KeepAliveMs;
    int m_silenceMs = terminalprotocol::LinkSilenceMs;
    QTimer m_keepAliveTimer;
};
