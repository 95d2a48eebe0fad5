// sorvani-mw-sim: an MW line of card terminals on a pseudo-terminal, for tests and demos.
// It prints "port PATH" (the path to give the management program as `comport`), then one
// line for every message the host sends; commands on standard input make terminals read
// cards or stay silent.

#include "mwlinesimulator.h"
#include "simulatormain.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvani-mw-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("An MW line of card terminals on a pseudo-terminal.\n"
                       "Commands on standard input, one a line:\n"
                       "  card NUMBER CARD     terminal NUMBER reads card CARD (decimal)\n"
                       "  silent NUMBER | talk NUMBER  a terminal stops / starts answering\n"
                       "  raw TEXT             text put on the line as it is\n"
                       "  quit\n"
                       "Standard output: port PATH, then poll NNN (not with --no-polls) |\n"
                       "  verdict NNN CARD Y|N | message TEXT"));
    parser.addHelpOption();
    const QCommandLineOption terminalOption(QStringLiteral("terminal"),
                                            QStringLiteral("A terminal with this number (repeatable)."),
                                            QStringLiteral("NUMBER"));
    const QCommandLineOption pollsOption(
        QStringLiteral("no-polls"),
        QStringLiteral("Leave the polls out of the output (the host polls without a pause)."));
    parser.addOptions({terminalOption, pollsOption});
    parser.process(app);

    MwLineSimulator line;
    for (const QString &t : parser.values(terminalOption)) {
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok || n < 0) {
            std::fprintf(stderr, "sorvani-mw-sim: \"%s\" is not a terminal number\n", qUtf8Printable(t));
            return 2;
        }
        line.addTerminal(n);
    }
    line.setShowPolls(!parser.isSet(pollsOption));
    QString why;
    if (!line.open(&why)) {
        std::fprintf(stderr, "sorvani-mw-sim: no pseudo-terminal: %s\n", qUtf8Printable(why));
        return 1;
    }
    QObject::connect(&line, &MwLineSimulator::output, &printLine);
    QObject::connect(&line, &MwLineSimulator::quitRequested, &app, &QCoreApplication::quit);
    return runSimulator(app.applicationName(), line.path(), [&line](const QString &l) { return line.command(l); });
}
