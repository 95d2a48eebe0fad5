/*
 * Entry point. It creates the Qt application, takes the first argument as the command name and
 * runs the matching entry of cli::commands() with the remaining arguments. No argument, --help or
 * -h prints usage and returns 2, and so does an unknown name. An exception from a command is
 * reported through cli::fail after output has been flushed.
 */
#include "cli.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <exception>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Prints the settings location and each command's usage and summary to the error stream, then
// returns status 2.
static int usage()
{
    cli::err() << "usage: sorvani COMMAND [ARGUMENTS]\n\n"
               << "The settings file is sorvani.ini in the program folder (SORVANI_CONFIG_DIR when set).\n\n";
    for (const cli::Command &c : cli::commands())
        cli::err() << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
    cli::err().flush();
    return 2;
}

int main(int argc, char *argv[])
{
    // A report draws its PDF with Qt's painter, which needs the GUI application; it
    // never needs a display (reports run from cron).
    std::unique_ptr<QCoreApplication> app;
    // Only report gets a GUI application, on the offscreen platform, so it needs no display.
    if (argc > 1 && qstrcmp(argv[1], "report") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Where cron gives none, the folder Qt would take, made without its warning.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            // For example, user 1000 with temp path /tmp gets /tmp/runtime-1000. The result of
            // mkdir is not checked, so a folder that already exists is simply used.
            const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(getuid());
            ::mkdir(folder.constData(), 0700);
            qputenv("XDG_RUNTIME_DIR", folder);
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))
        return usage();
    const QString name = args.takeFirst();
    for (const cli::Command &c : cli::commands()) {
        if (name == QLatin1String(c.name)) {
            try {
                // Output is flushed before returning so the printed lines reach the stream even
                // when the status is nonzero.
                const int status = c.run(args);
                cli::out().flush();
                return status;
            } catch (const std::exception &e) {
                cli::out().flush();
                return cli::fail(QString::fromUtf8(e.what()));
            }
        }
    }
    cli::err() << "sorvani: unknown command " << name << Qt::endl;
    return usage();
}
