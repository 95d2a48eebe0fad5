/*
 * Runs the standard-input loop shared by the serial simulators. A notifier on standard input cuts
 * the bytes into newline-terminated lines and gives each to `command`, writing any non-empty error
 * to standard error; the port path is printed before the event loop starts.
 */
#include "simulatormain.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

void printLine(const QString &line)
{
    std::fputs(qUtf8Printable(line + u'\n'), stdout);
    std::fflush(stdout);
}

int runSimulator(const QString &name, const QString &path, const std::function<QString(const QString &)> &command)
{
    QByteArray input;
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                stdinNotifier.setEnabled(false);
            return;
        }
        input.append(buffer, n);
        qsizetype end;
        // A line without its newline waits in `input` for more bytes; if input ends first, it is
        // never passed on.
        while ((end = input.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(input.left(end));
            input.remove(0, end + 1);
            const QString error = command(line);
            if (!error.isEmpty())
                std::fprintf(stderr, "%s: %s\n", qUtf8Printable(name), qUtf8Printable(error));
        }
    });
    printLine(QStringLiteral("port ") + path);
    return QCoreApplication::exec();
}
