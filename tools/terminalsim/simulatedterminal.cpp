/*
 * Runs one simulated terminal. A QTcpServer accepts links, and each link gets its own
 * TerminalSession and three timers in m_links. Bytes read from a link go to serve(), which reports
 * the session's actions through activity(), forgets acknowledged passes, writes replies and, on
 * authentication, sends the kept passes. Apart from the destructor, drop() is where a link leaves
 * m_links; it also clears m_host. A keyed terminal keeps passes in m_pending by number until they
 * are acknowledged, and a timer drops silent links and sends keep-alives.
 */
#include "simulatedterminal.h"

#include <QTcpSocket>

SimulatedTerminal::SimulatedTerminal(quint16 port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SimulatedTerminal::accept);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &SimulatedTerminal::keepAlive);
    setKeepAlive(m_keepAliveMs, m_silenceMs);
}

SimulatedTerminal::~SimulatedTerminal()
{
    for (auto &[socket, link] : m_links) {
        // Disconnecting first keeps the socket's signals from reaching this object while it is
        // destroyed.
        socket->disconnect(this);
        delete socket;
    }
}

void SimulatedTerminal::setKeepAlive(int sendMs, int silenceMs)
{
    m_keepAliveMs = sendMs;
    m_silenceMs = silenceMs;
    // The timer runs at a quarter of the shorter interval, at least 1 ms: 10000 and 30000 give a
    // check every 2500 ms. The constructor calls this, so the timer runs from construction.
    m_keepAliveTimer.start(qMax(1, qMin(sendMs, silenceMs) / 4));
}

bool SimulatedTerminal::start()
{
    if (!m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    // With port 0 the server picks a free port; storing it means setDown(false) later listens
    // again on that same port.
    m_port = m_server.serverPort();
    return true;
}

bool SimulatedTerminal::swipe(const QString &enrollNumber)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Version 1 sends to every link with pass number 0 and keeps nothing. It returns true whenever
    // a link exists, even if a session masked the pass out.
    if (m_key.isEmpty()) {
        for (auto &[socket, link] : m_links)
            send(socket, link, link.session.pass(0, enrollNumber, now));
        return !m_links.empty();
    }
    if (int(m_pending.size()) >= MaxPending)
        return false;
    // Numbers start at 1. The pass is kept even with no host and goes out at the next
    // authentication.
    const quint32 number = m_nextPass++;
    m_pending.emplace(number, Pending{enrollNumber, now});
    if (m_host) {
        Link &link = m_links.at(m_host);
        send(m_host, link, link.session.pass(number, enrollNumber, now));
    }
    return true;
}

bool SimulatedTerminal::setDown(bool down)
{
    // Bringing the terminal up when it is already listening counts as success.
    if (!down)
        return m_server.isListening() || start();
    m_server.close();
    // drop() erases the first link each time, which is why the loop does not iterate the map it
    // shrinks.
    while (!m_links.empty())
        drop(m_links.begin()->first);
    return true;
}

void SimulatedTerminal::sendRaw(const QByteArray &bytes)
{
    for (auto &[socket, link] : m_links)
        socket->write(bytes);
}

void SimulatedTerminal::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Each link starts a new session with the current key, so setKey() affects only later
        // links.
        Link &link = m_links.emplace(socket, Link{TerminalSession(m_key), {}, {}, {}}).first->second;
        link.opened.start();
        link.received.start();
        link.sent.start();
        // readFrom() looks the socket up again, so signals from a socket already dropped do
        // nothing.
        connect(socket, &QIODevice::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { drop(socket); });
        Q_EMIT activity(m_port, QStringLiteral("connected"));
    }
}

void SimulatedTerminal::readFrom(QTcpSocket *socket)
{
    const auto found = m_links.find(socket);
    if (found == m_links.end())
        return;
    Link &link = found->second;
    const QByteArray bytes = socket->readAll();
    // The silence timer restarts on any bytes, even in Silent or DropOnRequest mode.
    link.received.start();
    switch (m_behaviour) {
    case Behaviour::Silent:
        return;
    case Behaviour::DropOnRequest:
        drop(socket);
        return;
    case Behaviour::Answer:
        break;
    }
    serve(socket, link, bytes);
}

void SimulatedTerminal::serve(QTcpSocket *socket, Link &link, const QByteArray &bytes)
{
    const TerminalSession::Received received = link.session.receive(bytes, m_terminal);
    for (const QString &action : received.actions)
        Q_EMIT activity(m_port, action);
    // With acknowledgements lost, the passes stay in m_pending and are sent again at the next
    // authentication.
    if (!m_acknowledgementsLost) {
        for (quint32 number : received.acknowledged)
            m_pending.erase(number);
    }
    // Replies go out before a closing link is dropped, so a host can still read, for example, the
    // KeyRequired status before the link ends.
    send(socket, link, received.replies);
    if (link.session.closing()) {
        drop(socket); // a host that sends broken frames or does not prove the key loses its link
        return;
    }
    if (received.authenticated) {
        authenticated(socket);
        // An empty call lets the session parse what stayed in its reader after the Authenticate;
        // since the session is now authenticated, it cannot report authentication again.
        serve(socket, link, {}); // what the host sent after its Authenticate, now after the kept passes
    }
}

void SimulatedTerminal::send(QTcpSocket *socket, Link &link, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    socket->write(bytes);
    // Only frames actually written restart the sent timer, and keepAlive() depends on that timer.
    link.sent.start();
}

void SimulatedTerminal::authenticated(QTcpSocket *socket)
{
    if (m_host && m_host != socket)
        drop(m_host); // one host at a time: the one that proved the key last
    m_host = socket;
    Q_EMIT activity(m_port, QStringLiteral("authenticated"));
    Link &link = m_links.at(socket);
    QByteArray passes;
    // m_pending is ordered by number, so kept passes go out in ascending order, e.g. 3, 4, 7.
    for (const auto &[number, pass] : m_pending)
        passes += link.session.pass(number, pass.enrollNumber, pass.at);
    send(socket, link, passes);
}

void SimulatedTerminal::keepAlive()
{
    std::vector<QTcpSocket *> silent;
    for (auto &[socket, link] : m_links) {
        if (m_key.isEmpty())
            continue; // version 1 has no keep-alive: its hosts probe
        // A link that has not proved the key in that time goes too, however it keeps talking:
        // it would hold the terminal for nothing.
        if (link.received.hasExpired(m_silenceMs)
            || (!link.session.authenticated() && link.opened.hasExpired(m_silenceMs)))
            silent.push_back(socket);
        else if (link.session.authenticated() && link.sent.hasExpired(m_keepAliveMs)
                 && m_behaviour != Behaviour::Silent)
            send(socket, link, link.session.keepAlive());
    }
    // Links are collected first because drop() erases from m_links.
    for (QTcpSocket *socket : silent)
        drop(socket); // a host that went away without closing
}

void SimulatedTerminal::drop(QTcpSocket *socket)
{
    // A socket no longer in the map is ignored, so dropping the same socket twice does nothing.
    if (m_links.erase(socket) == 0)
        return;
    if (m_host == socket)
        m_host = nullptr;
    socket->disconnect(this);
    // The socket is disconnected before abort() so its disconnected signal cannot call drop()
    // again. deleteLater() allows drop() to run from inside that socket's own signal.
    socket->abort();
    socket->deleteLater();
    Q_EMIT activity(m_port, QStringLiteral("disconnected"));
}
