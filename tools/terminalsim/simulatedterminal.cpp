#include "simulatedterminal.h"

#include <QTcpSocket>

SimulatedTerminal::SimulatedTerminal(quint16 port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SimulatedTerminal::accept);
}

SimulatedTerminal::~SimulatedTerminal()
{
    for (auto &[socket, session] : m_links) {
        socket->disconnect(this);
        delete socket;
    }
}

bool SimulatedTerminal::start()
{
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

bool SimulatedTerminal::swipe(const QString &enrollNumber)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (auto &[socket, session] : m_links)
        socket->write(session.pass(enrollNumber, now));
    return !m_links.empty();
}

bool SimulatedTerminal::setDown(bool down)
{
    if (!down)
        return m_server.isListening() || start();
    m_server.close();
    while (!m_links.empty())
        drop(m_links.begin()->first);
    return true;
}

void SimulatedTerminal::sendRaw(const QByteArray &bytes)
{
    for (auto &[socket, session] : m_links)
        socket->write(bytes);
}

void SimulatedTerminal::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_links.emplace(socket, TerminalSession());
        connect(socket, &QIODevice::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
        Q_EMIT activity(m_port, QStringLiteral("connected"));
    }
}

void SimulatedTerminal::readFrom(QTcpSocket *socket)
{
    const auto link = m_links.find(socket);
    if (link == m_links.end())
        return;
    const QByteArray bytes = socket->readAll();
    switch (m_behaviour) {
    case Behaviour::Silent:
        return;
    case Behaviour::DropOnRequest:
        drop(socket);
        return;
    case Behaviour::Answer:
        break;
    }
    QStringList actions;
    const QByteArray replies = link->second.receive(bytes, m_screenFlag, actions);
    for (const QString &action : std::as_const(actions))
        Q_EMIT activity(m_port, action);
    socket->write(replies);
    if (link->second.failed())
        drop(socket); // a host that sends broken frames loses its link
}

void SimulatedTerminal::drop(QTcpSocket *socket)
{
    if (m_links.erase(socket) == 0)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    Q_EMIT activity(m_port, QStringLiteral("disconnected"));
}
