// sorvani-terminal-sim: simulated network terminals for tests and demos. Each listens on its
// own port of 127.0.0.1 and speaks the project's terminal protocol; commands on standard input
// make them report passes or go down, and standard output gets one line for every thing a host
// makes them do. The end of standard input does not stop it: "quit" or a signal does.
// With --key or --key-file the terminals speak version 2 of the protocol (authenticated
// links, numbered and acknowledged passes); without, version 1.

#include "terminalsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// Code 2 is used below for bad arguments and code 1 for a terminal that could not be added.
[[noreturn]] void fail(const QString &message, int code)
{
    std::fprintf(stderr, "sorvani-terminal-sim: %s\n", qUtf8Printable(message));
    std::exit(code);
}

// Accepts a decimal number from 1 to 65535; "0", "70000" or "abc" end the program with code 2.
quint16 portNumber(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        fail(QStringLiteral("\"%1\" is not a TCP port").arg(text), 2);
    return quint16(port);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvani-terminal-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated network terminals on 127.0.0.1.\n"
                       "Commands on standard input, one a line:\n"
                       "  swipe PORT ENROLL   report a pass with that enroll number\n"
                       "  down PORT           drop the links and refuse connections\n"
                       "  up PORT             accept connections again\n"
                       "  screenflag PORT N   the answer to the screen flag query (0 at start)\n"
                       "  jam PORT 0|1        the door cannot be triggered (1) / can again (0)\n"
                       "  pending PORT        how many passes wait for an acknowledgement\n"
                       "  quit\n"
                       "Standard output: PORT connected | authenticated | disconnected | door-open T |\n"
                       "  door-not-opened T | sound N | clear | line ROW COL \"TEXT\" | end-message |\n"
                       "  end-session | subscribe MASK (when a link's event mask changes) | pending N"));
    parser.addHelpOption();
    const QCommandLineOption terminalOption(QStringLiteral("terminal"),
                                            QStringLiteral("A terminal on PORT (repeatable)."), QStringLiteral("PORT"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("N terminals on consecutive ports from --base-port."),
                                         QStringLiteral("N"));
    const QCommandLineOption baseOption(QStringLiteral("base-port"), QStringLiteral("The first port of --count."),
                                        QStringLiteral("P"));
    const QCommandLineOption keyOption(QStringLiteral("key"),
                                       QStringLiteral("The terminals' key: they speak protocol version 2."),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption keyFileOption(QStringLiteral("key-file"),
                                           QStringLiteral("The key as the first line of FILE (kept off the command "
                                                          "line, where other users can read it)."),
                                           QStringLiteral("FILE"));
    parser.addOptions({terminalOption, countOption, baseOption, keyOption, keyFileOption});
    // process() itself ends the program on --help or an unknown option.
    parser.process(app);

    QByteArray key;
    if (parser.isSet(keyOption) && parser.isSet(keyFileOption))
        fail(QStringLiteral("--key and --key-file exclude each other"), 2);
    if (parser.isSet(keyOption))
        key = parser.value(keyOption).toUtf8();
    if (parser.isSet(keyFileOption)) {
        QFile file(parser.value(keyFileOption));
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()), 2);
        // Only the first line of the file counts, trimmed of surrounding whitespace and its
        // newline.
        key = file.readLine().trimmed();
    }
    // An empty key would silently mean protocol version 1, since the version chosen below depends
    // only on key.isEmpty(), so a given but empty key is refused instead.
    if ((parser.isSet(keyOption) || parser.isSet(keyFileOption)) && key.isEmpty())
        fail(QStringLiteral("the key is empty"), 2);

    QList<quint16> ports;
    // Ports from --terminal come first, in the order given; duplicates are not removed here.
    for (const QString &port : parser.values(terminalOption))
        ports << portNumber(port);
    if (parser.isSet(countOption) != parser.isSet(baseOption))
        fail(QStringLiteral("--count and --base-port go together"), 2);
    if (parser.isSet(countOption)) {
        bool ok = false;
        const int count = parser.value(countOption).toInt(&ok);
        // An invalid --base-port ends the program here, before the count is checked.
        const quint16 base = portNumber(parser.value(baseOption));
        // The sum is computed as int, so it cannot wrap: base 65530 with count 6 ends at 65535 and
        // fits, while count 7 would need 65536 and fails.
        if (!ok || count < 1 || base + count - 1 > 65535)
            fail(QStringLiteral("--count %1 from port %2 does not fit").arg(parser.value(countOption)).arg(base), 2);
        for (int i = 0; i < count; ++i)
            ports << quint16(base + i);
    }
    if (ports.isEmpty())
        fail(QStringLiteral("no terminal: give --terminal PORT or --count N --base-port P"), 2);

    TerminalSimulator simulator;
    // The first terminal that cannot be added ends the program with code 1.
    for (quint16 port : std::as_const(ports)) {
        QString error;
        if (!simulator.addTerminal(port, key, &error))
            fail(error, 1);
    }
    // Each line is flushed at once so that a process reading standard output sees every event as
    // it happens.
    QObject::connect(&simulator, &TerminalSimulator::output, [](const QString &line) {
        std::fputs(qUtf8Printable(line + u'\n'), stdout);
        std::fflush(stdout);
    });
    // quitRequested ends the event loop, and with it main.
    QObject::connect(&simulator, &TerminalSimulator::quitRequested, &app, &QCoreApplication::quit);

    QByteArray input;
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    // Cuts standard input into lines as runSimulator does; any error from a command goes to
    // standard error with the program name.
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                stdinNotifier.setEnabled(false); // end of input: the terminals keep running
            return;
        }
        input.append(buffer, n);
        qsizetype end;
        while ((end = input.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(input.left(end));
            input.remove(0, end + 1);
            const QString error = simulator.command(line);
            if (!error.isEmpty())
                std::fprintf(stderr, "sorvani-terminal-sim: %s\n", qUtf8Printable(error));
        }
    });

    QStringList list;
    for (quint16 port : std::as_const(ports))
        list << QString::number(port);
    // This banner goes to standard error, so standard output carries only event lines; the version
    // is 2 exactly when a key was given.
    std::fprintf(stderr, "sorvani-terminal-sim: terminals on 127.0.0.1 ports %s, protocol version %d\n",
                 qUtf8Printable(list.join(u' ')), key.isEmpty() ? 1 : 2);
    return app.exec();
}
