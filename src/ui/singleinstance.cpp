/*
 * Keeps one running instance per user. start() first tries to connect to a local socket named
 * after the title and the user id. If an instance answers, start() sends it the "goster" line and
 * returns false. Otherwise it clears a socket left behind, listens, and emits showRequested()
 * whenever a later instance's data holds that word.
 */
#include "singleinstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
const QByteArray kGoster = "goster\n";
}

SingleInstance::SingleInstance(const QString &title, QObject *parent)
    : QObject(parent)
    , m_name(QStringLiteral("%1-%2").arg(title).arg(::getuid()))
{}

bool SingleInstance::start()
{
    {
        QLocalSocket other;
        other.connectToServer(m_name);
        if (other.waitForConnected(1000)) {
            other.write(kGoster);
            other.waitForBytesWritten(1000);
            other.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket left behind by a program that ended abnormally goes.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_name), qPrintable(m_server->errorString()));
        // A failed listen still counts as the first instance: the program runs, but later starts
        // cannot reach it.
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The newline is trimmed before the search, so any chunk read that holds the bare
                // word counts.
                if (socket->readAll().contains(kGoster.trimmed()))
                    Q_EMIT showRequested();
            });
        }
    });
    return true;
}
