#pragma once

#include "simulatedterminal.h"
#include "terminallink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread with a Qt event loop of its own, and a way to run code there and wait for it. The
// hand-overs use std primitives and an eventfd only, like TCZKEM, so that a ThreadSanitizer
// build judges the control and not Qt's own locks, which it cannot see.
class LoopThread
{
public:
    LoopThread()
        : m_thread([this] { body(); })
    {}
    ~LoopThread()
    {
        run([this] { m_quit = true; });
        m_thread.join();
    }

    // Runs `job` on the thread and returns once it has run.
    void run(std::function<void()> job)
    {
        std::unique_lock lock(m_mutex);
        const quint64 ticket = ++m_given;
        m_jobs.push_back(std::move(job));
        m_wakeup.signal();
        m_ran.wait(lock, [&] { return m_done >= ticket; });
    }

private:
    void body()
    {
        QEventLoop loop;
        const auto watch = m_wakeup.watch([&] {
            std::vector<std::function<void()>> jobs;
            {
                std::lock_guard lock(m_mutex);
                jobs.swap(m_jobs);
            }
            for (auto &job : jobs) {
                job();
                std::lock_guard lock(m_mutex);
                ++m_done;
                m_ran.notify_all();
            }
            if (m_quit)
                loop.quit();
        });
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::mutex m_mutex;
    std::condition_variable m_ran;
    std::vector<std::function<void()>> m_jobs;
    quint64 m_given = 0;
    quint64 m_done = 0;
    bool m_quit = false; // on the thread only
    Wakeup m_wakeup;
    std::thread m_thread; // last: it starts running at construction
};

// A simulated terminal on a thread of its own, so that a test thread blocked in a TCZKEM call
// does not stop it from answering. Everything it is made to do is recorded.
class TerminalThread
{
public:
    // With a key the terminal speaks version 2 of the protocol.
    explicit TerminalThread(const QByteArray &key = {})
    {
        m_loop.run([this, key] {
            m_terminal = new SimulatedTerminal;
            m_terminal->setKey(key);
            m_terminal->start();
            m_port = m_terminal->port();
            QObject::connect(m_terminal, &SimulatedTerminal::activity, m_terminal,
                             [this](quint16, const QString &what) {
                                 std::lock_guard lock(m_mutex);
                                 m_activity << what;
                                 m_grown.notify_all();
                             });
        });
    }
    ~TerminalThread()
    {
        m_loop.run([this] { delete m_terminal; });
    }

    quint16 port() const { return m_port; }
    bool swipe(const QString &enroll)
    {
        bool linked = false;
        m_loop.run([&] { linked = m_terminal->swipe(enroll); });
        return linked;
    }
    void setDown(bool down)
    {
        m_loop.run([&] { m_terminal->setDown(down); });
    }
    void setScreenFlag(int flag)
    {
        m_loop.run([&] { m_terminal->setScreenFlag(flag); });
    }
    void setBehaviour(SimulatedTerminal::Behaviour behaviour)
    {
        m_loop.run([&] { m_terminal->setBehaviour(behaviour); });
    }
    void sendRaw(const QByteArray &bytes)
    {
        m_loop.run([&] { m_terminal->sendRaw(bytes); });
    }
    void setDoorJammed(bool jammed)
    {
        m_loop.run([&] { m_terminal->setDoorJammed(jammed); });
    }
    void setKeepAlive(int sendMs, int silenceMs)
    {
        m_loop.run([&] { m_terminal->setKeepAlive(sendMs, silenceMs); });
    }
    int pending()
    {
        int n = 0;
        m_loop.run([&] { n = m_terminal->pending(); });
        return n;
    }

    // A list of its own: a shared copy would be freed here while the terminal's thread,
    // seeing it no longer shared, appends to it in place, with nothing ordering the two.
    QStringList activity()
    {
        std::lock_guard lock(m_mutex);
        return QStringList(m_activity.cbegin(), m_activity.cend());
    }
    // Waits (up to 5 s) until at least `count` lines are recorded, and takes them all.
    QStringList takeActivity(int count)
    {
        std::unique_lock lock(m_mutex);
        m_grown.wait_for(lock, std::chrono::seconds(5), [&] { return m_activity.size() >= count; });
        return std::exchange(m_activity, {});
    }

private:
    LoopThread m_loop;
    SimulatedTerminal *m_terminal = nullptr;
    quint16 m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_grown;
    QStringList m_activity;
};
