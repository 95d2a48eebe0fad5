#pragma once

#include <QString>

#include <functional>

class QObject;

// What both serial simulators do once their line is open: print the line's path on
// standard output, pass each line of standard input to `command` (its error goes to
// standard error) and print every output line. The end of standard input does not
// stop a simulator: "quit" or a signal does. Returns the event loop's exit code.
int runSimulator(const QString &name, const QString &path, const std::function<QString(const QString &)> &command);

// One output line on standard output, at once.
void printLine(const QString &line);
