#pragma once

#include "terminalsession.h"

#include <QObject>
#include <QTcpServer>

#include <map>

class QTcpSocket;

// One simulated network terminal on 127.0.0.1: it accepts host links on its port and answers
// them as TerminalSession says, reporting what it is made to do through activity().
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

    // Port 0 takes a free one; port() tells which once listening.
    explicit SimulatedTerminal(quint16 port = 0, QObject *parent = nullptr);
    ~SimulatedTerminal() override;

    bool start();
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_port; }

    // Reports a pass to every linked host. False when no host is linked.
    Q_INVOKABLE bool swipe(const QString &enrollNumber);
    // Down: drops every link and refuses connections. Up: listens again on the same port.
    Q_INVOKABLE bool setDown(bool down);
    bool isDown() const { return !m_server.isListening(); }
    Q_INVOKABLE void setScreenFlag(int flag) { m_screenFlag = flag; }
    Q_INVOKABLE void setBehaviour(SimulatedTerminal::Behaviour behaviour) { m_behaviour = behaviour; }
    // Sends bytes as they are to every linked host.
    Q_INVOKABLE void sendRaw(const QByteArray &bytes);

Q_SIGNALS:
    // "connected", "disconnected", "door-open 5", ... as the simulator prints them after the port.
    void activity(quint16 port, const QString &what);

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void drop(QTcpSocket *socket);

    QTcpServer m_server;
    quint16 m_port;
    int m_screenFlag = 0;
    Behaviour m_behaviour = Behaviour::Answer;
    std::map<QTcpSocket *, TerminalSession> m_links;
};
