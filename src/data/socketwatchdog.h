#pragma once

#include <QSqlDatabase>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// The socket of a connection, kept for another thread to shut down. A connection without
// a read time-out waits in poll() for as long as its server is silent (a socket time-out
// does not reach that wait), so a frozen server would hold its thread for good; shutting
// the socket down ends the wait at once, and the statement fails as on a lost connection.
// The thread that owns the connection sets the socket once it is open and clears it
// before closing the connection, as the number may then be given to another file.
class ConnectionSocket
{
public:
    // The socket of an open connection of the MySQL driver; -1 when it is not open.
    static int of(const QSqlDatabase &db);

    void set(int socket);
    void clear() { set(-1); }
    // Nothing when no socket is set.
    void shutDown();

private:
    std::mutex m_mutex;
    int m_socket = -1;
};

// Shuts a connection's socket down when what it guards outlasts `bound`: made before a
// wait on the server, destroyed after it.
class SocketWatchdog
{
public:
    SocketWatchdog(ConnectionSocket &socket, std::chrono::milliseconds bound);
    ~SocketWatchdog();
    SocketWatchdog(const SocketWatchdog &) = delete;
    SocketWatchdog &operator=(const SocketWatchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_over = false;
    std::thread m_thread; // last: started once the members it uses are there
};

// Runs `statements` on `db`, a connection of the calling thread, and shuts its socket down
// when they have not returned within `bound`: they then fail as on a lost connection.
// For short statements only; `statements` must not close `db`.
template<typename Statements>
decltype(auto) withinBound(const QSqlDatabase &db, std::chrono::milliseconds bound, Statements &&statements)
{
    // The connection stays open while its own thread runs the statements, so the socket
    // stays its own until the watchdog has ended.
    ConnectionSocket socket;
    socket.set(ConnectionSocket::of(db));
    SocketWatchdog watchdog(socket, bound);
    return statements();
}
