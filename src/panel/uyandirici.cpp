/*
 * Lets any thread wake the thread that owns this object. uyandir adds 1 to an eventfd counter; the
 * notifier on the owner's thread reads the counter, which zeroes it, and emits uyandi once per
 * read, however many writes built up.
 */
#include "uyandirici.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

Uyandirici::Uyandirici(QObject *parent)
    : QObject(parent)
    , m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        qFatal("eventfd: %s", strerror(errno));
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        eventfd_t sayi = 0;
        if (::eventfd_read(m_fd, &sayi) == 0)
            Q_EMIT uyandi();
    });
}

Uyandirici::~Uyandirici()
{
    delete m_notifier;
    ::close(m_fd);
}

void Uyandirici::uyandir()
{
    ::eventfd_write(m_fd, 1);
}
