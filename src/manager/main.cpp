#include "program.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Program program;
    if (!program.baslat())
        return 0;
    return app.exec();
}
