/*
 * Resolves the program folder as an absolute path with a trailing slash, trying the environment
 * variable, then the executable's folder, then the working folder.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ProgramFolder {

QString path()
{
    QString dir = qEnvironmentVariable("SORVANI_CONFIG_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    dir = QDir(dir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString file(const QString &name)
{
    const QString folder = path();
    const QDir dir(folder);
    // Hidden and system files are listed too, so those also match by name.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    }
    return folder + name;
}

} // namespace ProgramFolder
