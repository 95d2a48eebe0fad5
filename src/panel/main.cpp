// sorvanipanel: the control panel. It holds the links to every terminal of the
// terminal table, judges each pass and drives door, sound and display. With
// --service it runs without any window, for a server, logging to standard output.
// One optional argument names the instance: one panel runs per name.

#include "clock.h"
#include "panel.h"
#include "panelform.h"
#include "programfolder.h"
#include "qttranslations.h"
#include "servis.h"
#include "singleinstance.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

const QString kBaslik = QStringLiteral("Zentravo Access Control Panel");
const QString kTekKopya = QStringLiteral("VidideDovovarOdede");

int servis(int argc, char **argv, const QString &ad)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kBaslik);
    QTextStream cikti(stdout);
    QTextStream hata(stderr);

    SingleInstance tekKopya(kTekKopya + ad);
    if (!tekKopya.start()) {
        hata << "sorvanipanel: a panel named \"" << ad << "\" runs already\n";
        return 1;
    }
    SystemClock clock;
    Panel panel(clock);
    PanelServisi servis(panel, cikti);
    if (!servis.sinyalleriYakala()) {
        hata << "sorvanipanel: cannot catch SIGTERM and SIGINT\n";
        return 1;
    }
    if (!servis.baslat(ProgramFolder::file(QStringLiteral("Sorvani.ini")), hata))
        return 1;
    QObject::connect(&servis, &PanelServisi::bitti, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return app.exec();
}

int pencere(int argc, char **argv, const QString &ad)
{
    QApplication app(argc, argv);
    installQtTranslations(app);
    // 1. One panel per name: a running one comes to the front instead.
    SingleInstance tekKopya(kTekKopya + ad);
    if (!tekKopya.start())
        return 0;

    // 2. The application's title, the panel, its window; closing the window only hides it.
    QCoreApplication::setApplicationName(kBaslik);
    QApplication::setQuitOnLastWindowClosed(false);
    SystemClock clock;
    Panel panel(clock);
    TPanelForm form(panel);
    QObject::connect(&tekKopya, &SingleInstance::showRequested, &form, &TPanelForm::GosterClick);
    form.FormCreate(ProgramFolder::file(QStringLiteral("Sorvani.ini")));
    form.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    bool servisKipi = false;
    QString ad;
    bool adVar = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--service"))
            servisKipi = true;
        else if (!adVar) {
            ad = arg;
            adVar = true;
        }
    }
    return servisKipi ? servis(argc, argv, ad) : pencere(argc, argv, ad);
}
