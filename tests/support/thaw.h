#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

// Lets a frozen server go on after a while, so that a test whose program waits on it
// fails on its clock instead of hanging.
class Thaw
{
public:
    Thaw(qint64 pid, std::chrono::seconds after)
        : m_thread([this, pid, after] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, after, [this] { return m_cancelled; }))
                ::kill(pid_t(pid), SIGCONT);
        })
    {}
    ~Thaw()
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_cancelled = false;
    std::thread m_thread; // last: started once the members it uses are there
};
