/*
 * Opens a pseudo-terminal pair and moves bytes between its master end and Qt. open() must succeed
 * before anything else: it creates the master non-blocking, unlocks it, opens the slave end in raw
 * mode, and installs a read notifier. When that notifier fires, read() drains the master into
 * received(). write() pushes bytes to the master until all are taken or a write fails. The
 * destructor deletes the notifier before closing the descriptors it watches.
 */
#include "pseudoterminal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal(QObject *parent)
    : QObject(parent)
{}

PseudoTerminal::~PseudoTerminal()
{
    delete m_notifier;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(QString *error)
{
    // errno is read when fail() runs, right after the failing call. Descriptors opened by earlier
    // steps stay in the members for the destructor to close.
    const auto fail = [&](const char *step) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    // O_NONBLOCK lets read() loop until the master is empty without stalling the event loop, and
    // makes write() stop instead of waiting when the line is full.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return fail("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail("grantpt");
    const char *name = ::ptsname(m_master);
    if (!name)
        return fail("ptsname");
    m_path = QString::fromLocal8Bit(name);
    // Held open so that the host's closing the port does not hang up the line; raw, so
    // that bytes pass unchanged before the host sets the port up.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        return fail("open");
    // If the attributes cannot be read, the slave keeps its defaults and open() still succeeds;
    // the result of tcsetattr is not checked.
    termios t{};
    if (::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PseudoTerminal::read);
    return true;
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Partial writes advance `done`: with 10 bytes, a write that takes 6 is followed by one of
        // the remaining 4 from offset 6.
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // a full line drops the rest, as a wire would
        }
        done += n;
    }
}

void PseudoTerminal::read()
{
    char buffer[4096];
    // Each chunk of up to 4096 bytes is emitted as its own received(). The loop ends on end of
    // file or on any error other than EINTR, such as EAGAIN from the empty non-blocking master.
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            Q_EMIT received(QByteArray(buffer, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}
