#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>

// A thread of its own that runs one body and is joined by its owner. Whether the body has
// returned can be asked without blocking, and `onFinished` runs on the worker's thread
// right after it, so that the owner's thread can be woken to join it. Declare it last in
// its owner, so that it is joined before the members its body uses are gone.
class Worker
{
public:
    Worker() = default;
    ~Worker() { join(); }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    void start(std::function<void()> body, std::function<void()> onFinished = {})
    {
        Q_ASSERT(!m_thread.joinable());
        m_finished = false;
        m_thread = std::thread([this, body = std::move(body), onFinished = std::move(onFinished)] {
            body();
            m_finished = true;
            if (onFinished)
                onFinished();
        });
    }
    // Started and not yet joined.
    bool started() const { return m_thread.joinable(); }
    // The body has returned, or was never started.
    bool finished() const { return m_finished.load(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_finished{true};
    std::thread m_thread;
};
