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

// A program run to its end (two minutes at most) with the environment given.
inline KomutSonucu calistir(const QString &program, const QStringList &args,
                            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        qWarning("%s %s did not finish", qPrintable(program), qPrintable(args.join(u' ')));
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

#ifdef SORVANI_CLI
inline KomutSonucu sorvani(const QStringList &args,
                           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    return calistir(QStringLiteral(SORVANI_CLI), args, env);
}
#endif
