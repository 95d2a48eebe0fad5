#include "wakeup.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

Wakeup::Wakeup()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_fd < 0)
        qFatal("eventfd: %s", strerror(errno));
}

Wakeup::~Wakeup()
{
    ::close(m_fd);
}

void Wakeup::signal()
{
    ::eventfd_write(m_fd, 1); // fails only when the counter is full, which still wakes
}

std::unique_ptr<QSocketNotifier> Wakeup::watch(std::function<void()> onWake)
{
    auto notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this, onWake = std::move(onWake)] {
        eventfd_t count = 0;
        if (::eventfd_read(m_fd, &count) == 0) // EAGAIN: an earlier wake-up took it already
            onWake();
    });
    return notifier;
}
