#include "cli.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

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
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))
        return usage();
    const QString name = args.takeFirst();
    for (const cli::Command &c : cli::commands()) {
        if (name == QLatin1String(c.name)) {
            try {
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
