#include "qttranslations.h"

#include "sayi.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtTranslations(QCoreApplication &app)
{
    // Numbers and dates that Qt writes itself (spin boxes, calendars, the locale's own
    // formats) are Turkish too, under C.UTF-8 as on a Turkish desktop.
    QLocale::setDefault(Sayi::yerel());
    // "qt_tr" names the catalogues of every Qt module; it loads them with it.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
