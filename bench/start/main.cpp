// The management program's own start (single instance, splash, main window, data
// module with its connection, upgrade check, data sets and the emptied movement log),
// ended as soon as the main window is shown and the event loop has handled what the
// start queued: the moment a user could click.
#include "anaform.h"
#include "program.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Program program(QStringLiteral("sorvani-bench-start-%1").arg(QCoreApplication::applicationPid()));
    if (!program.baslat() || !program.anaform()->bagli()) {
        std::fprintf(stderr, "sorvani-bench-start: the program did not start connected\n");
        return 1;
    }
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
