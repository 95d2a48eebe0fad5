#pragma once

#include <QString>

// The folder of settings, "Log.ini", backups, "Documents" and the start page: the
// folder of the executable, or SORVANI_CONFIG_DIR when it is set (installed programs
// live in read-only folders; tests point each run at a folder of their own).
namespace ProgramFolder {

QString path(); // with a trailing separator
// The file of that name in the program folder, found without regard to case as on
// the programs' original platform; the name as given when no such file exists yet.
QString file(const QString &name);

} // namespace ProgramFolder
