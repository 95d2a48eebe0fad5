// sorvani-egs-sim: an EGS bus of card terminals on a pseudo-terminal, for tests and demos.
// It prints "port PATH" (the path to give the management program as `comport`), then one
// line for every frame the host sends; commands on standard input make terminals read
// cards and answer the addressing.

#include "egsbussimulator.h"
#include "simulatormain.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvani-egs-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("An EGS bus of card terminals on a pseudo-terminal.\n"
                       "Commands on standard input, one a line:\n"
                       "  card NUMBER CARD     terminal NUMBER reads card CARD (decimal)\n"
                       "  addresses HEX...     the terminals that answer addressing\n"
                       "  silent HEX | talk HEX  a terminal stops / starts answering addressing\n"
                       "  raw HEX...           bytes put on the line as they are\n"
                       "  quit\n"
                       "Standard output: port PATH, then addressing-start | addressing-query |\n"
                       "  assign ADDRESS NUMBER | bus-start COUNT | verdict NUMBER STATUS | frame XX.."));
    parser.addHelpOption();
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("A terminal answering addressing with HEX (repeatable)."),
                                           QStringLiteral("HEX"));
    parser.addOption(addressOption);
    parser.process(app);

    EgsBusSimulator bus;
    const QString error = bus.command(QStringLiteral("addresses ") + parser.values(addressOption).join(u' '));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "sorvani-egs-sim: %s\n", qUtf8Printable(error));
        return 2;
    }
    QString why;
    if (!bus.open(&why)) {
        std::fprintf(stderr, "sorvani-egs-sim: no pseudo-terminal: %s\n", qUtf8Printable(why));
        return 1;
    }
    QObject::connect(&bus, &EgsBusSimulator::output, &printLine);
    QObject::connect(&bus, &EgsBusSimulator::quitRequested, &app, &QCoreApplication::quit);
    return runSimulator(app.applicationName(), bus.path(), [&bus](const QString &line) { return bus.command(line); });
}
