/*
 * Loads the demo's SQL into the test database with the mariadb client and writes the settings. It
 * then runs the sorvani executable's judge command for cards on the coming given weekday and time.
 * Only the first line of standard output is compared with the expected verdict.
 */
#include "testdatabase.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The demo's data as the README's first passes use it: the trial card gets in at any
// hour of any day, the realistic cards follow their plans.
class TestCliDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
        QVERIFY2(!client.isEmpty(), "the mariadb client is needed to load the demo's SQL");
        const ConnectionParams p = m_db.params();
        QProcess load;
        // The SQL file is fed to the client as standard input, and the connection comes from the
        // test database's own parameters.
        load.setStandardInputFile(QStringLiteral(SORVANI_DEMO_SQL));
        load.start(client, {QStringLiteral("--host=%1").arg(p.server), QStringLiteral("--port=%1").arg(p.port),
                            QStringLiteral("--user=%1").arg(p.user), QStringLiteral("--password=%1").arg(p.password),
                            p.database});
        QVERIFY(load.waitForFinished(60000));
        // On a failed load, the client's error output becomes the failure message.
        QVERIFY2(load.exitCode() == 0, load.readAllStandardError().constData());
        m_db.writeSettings(QStringLiteral("[ayarlar]\ngiriskontrol=1\nizinsizlerikaydet=1\n"));
    }

    void firstPasses_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("terminal");
        QTest::addColumn<int>("dayOfWeek");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("verdict");
        // dayOfWeek follows Qt's numbering, Monday 1 to Sunday 7, so 7 is a Sunday and 3 a
        // Wednesday.
        QTest::newRow("trial card, Sunday night") << "00900" << 1 << 7 << "03:10:00"
                                                  << "gecisdurum=1 durummesaj=7";
        QTest::newRow("trial card, weekday late") << "00900" << 3 << 3 << "23:58:00"
                                                  << "gecisdurum=1 durummesaj=7";
        QTest::newRow("production card, Sunday") << "00101" << 1 << 7 << "10:00:00"
                                                 << "gecisdurum=2 durummesaj=4";
    }
    void firstPasses()
    {
        QFETCH(QString, card);
        QFETCH(int, terminal);
        QFETCH(int, dayOfWeek);
        QFETCH(QString, time);
        QFETCH(QString, verdict);
        // The demo plans this month and the next: the coming such weekday lies in them.
        QDate day = QDate::currentDate().addDays(1);
        while (day.dayOfWeek() != dayOfWeek)
            day = day.addDays(1);
        QProcess p;
        p.start(QStringLiteral(SORVANI_CLI), {QStringLiteral("judge"), card, QString::number(terminal),
                                              QStringLiteral("--at"), day.toString(Qt::ISODate) + u' ' + time});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // Further lines of output, if any, are ignored.
        QCOMPARE(out.section(u'\n', 0, 0), verdict);
    }

private:
    TestDatabase m_db;
};

QTEST_GUILESS_MAIN(TestCliDemo)
#include "tst_cli_demo.moc"
