#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

// The command line `sorvani` run as a user runs it, in the test's program folder.
struct KomutSonucu
{
    int status = -1;
    QString out;
    QString err;
    // Standard output, line by line.
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

#ifdef SORVANI_CLI
inline KomutSonucu sorvani(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(SORVANI_CLI), args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        qWarning("sorvani %s did not finish", qPrintable(args.join(u' ')));
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
#endif
