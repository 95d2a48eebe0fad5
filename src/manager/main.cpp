/*
 * Runs the event loop only when this is the first running instance.
 */
#include "program.h"
#include "qttranslations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installQtTranslations(app);
    Program program;
    if (!program.baslat())
        return 0;
    return app.exec();
}
