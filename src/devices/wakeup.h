#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

// Wakes one thread's event loop from any thread: an eventfd counter that the sender
// writes and the watching thread reads. Nothing of Qt's crosses threads, and the write
// and the read are a hand-over that ThreadSanitizer follows; the work itself travels
// under the sender's own locks or atomics.
class Wakeup
{
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    // Any thread. Several signals may come out as one wake-up.
    void signal();

    // Runs `onWake` on the calling thread's event loop after signals. The watch lasts as
    // long as the returned notifier, which is destroyed on this thread, before the Wakeup.
    [[nodiscard]] std::unique_ptr<QSocketNotifier> watch(std::function<void()> onWake);

private:
    int m_fd;
};
