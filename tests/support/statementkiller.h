#pragma once

#include "database.h"
#include "dberror.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QThread>

#include <atomic>
#include <future>
#include <thread>

// Ends another connection at a chosen statement, as a dropped link or a restarted
// server would: a connection of its own holds a read lock on `table`, so a statement
// that changes the table waits for it; the connection that runs the waiting statement
// (found by the statement's beginning) is killed, then the lock is let go. Works on a
// thread of its own, so the code under test may run on the caller's thread; the
// constructor returns once the lock is held.
class StatementKiller
{
public:
    StatementKiller(const ConnectionParams &params, const QString &table, const QString &statementStart)
    {
        static std::atomic<int> counter{0};
        const QString name = QStringLiteral("statement_killer_%1").arg(counter++);
        std::promise<void> locked;
        std::future<void> lockedFuture = locked.get_future();
        m_thread = std::thread([=, this, locked = std::move(locked)]() mutable {
            bool signalled = false;
            try {
                SqlSession s(Database::open(params, name));
                s.exec(QStringLiteral("LOCK TABLES %1 READ").arg(sql::identifier(table)));
                locked.set_value();
                signalled = true;
                // Up to ten seconds for the statement to come and wait.
                for (int i = 0; i < 1000 && !m_killed; ++i) {
                    const SqlRows r = s.select(QStringLiteral("select id from information_schema.processlist where "
                                                              "id <> connection_id() and info like %1")
                                                   .arg(sql::quote(statementStart + QLatin1Char('%'))));
                    if (!r.isEmpty()) {
                        s.exec(QStringLiteral("KILL %1").arg(r.value(0, 0).toLongLong()));
                        m_killed = true;
                    } else {
                        QThread::msleep(10);
                    }
                }
                s.exec(QStringLiteral("UNLOCK TABLES"));
            } catch (const DbError &e) {
                m_error = e.text();
            }
            if (!signalled)
                locked.set_value();
            Database::close(name);
        });
        lockedFuture.wait();
    }

    ~StatementKiller() { wait(); }

    // Waits for the work to end; true when the statement's connection was killed.
    bool wait()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_killed;
    }
    QString error() const { return m_error; }

private:
    std::thread m_thread;
    std::atomic<bool> m_killed{false};
    QString m_error;
};
