/*
 * Finds a MySQL connection's socket through the Qt driver's handle and lets a watchdog thread shut
 * it down. The watchdog waits up to its bound for its destructor's signal, and set() and
 * shutDown() share one mutex.
 */
#include "socketwatchdog.h"

#include <QSqlDriver>
#include <QVariant>

#include <mysql.h>

#include <sys/socket.h>

int ConnectionSocket::of(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return -1;
    const QVariant handle = db.driver()->handle();
    Q_ASSERT(qstrcmp(handle.typeName(), "MYSQL*") == 0 || qstrcmp(handle.typeName(), "st_mysql*") == 0);
    MYSQL *mysql = *static_cast<MYSQL *const *>(handle.constData());
    return mysql ? int(mysql_get_socket(mysql)) : -1;
}

void ConnectionSocket::set(int socket)
{
    std::lock_guard lock(m_mutex);
    m_socket = socket;
}

void ConnectionSocket::shutDown()
{
    // Under the lock: the owner cannot clear the socket and close it meanwhile.
    std::lock_guard lock(m_mutex);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

SocketWatchdog::SocketWatchdog(ConnectionSocket &socket, std::chrono::milliseconds bound)
    : m_thread([this, &socket, bound] {
        std::unique_lock lock(m_mutex);
        // The predicate guards against spurious wake-ups; false means the bound passed before the
        // destructor set m_over.
        if (!m_ended.wait_for(lock, bound, [this] { return m_over; }))
            socket.shutDown();
    })
{}

SocketWatchdog::~SocketWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_over = true;
    }
    m_ended.notify_one();
    m_thread.join();
}
