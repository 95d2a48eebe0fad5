#pragma once

class QCoreApplication;

// Qt's own Turkish translations (the system's package qt6-translations-l10n), so that
// standard buttons, file dialogs and the print preview speak the programs' language
// whatever the desktop's language is; and Turkish as the default locale, so numbers and
// dates that Qt formats itself are Turkish whatever the machine's locale. Returns false
// when the translations are not installed: Qt's own texts stay English then.
bool installQtTranslations(QCoreApplication &app);
