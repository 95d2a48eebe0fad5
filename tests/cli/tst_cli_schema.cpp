#include "sqlsession.h"
#include "testdatabase.h"

#include <QProcess>
#include <QtTest>

// `sorvani init` and `sorvani upgrade` as a user runs them.
class TestCliSchema : public QObject
{
    Q_OBJECT
private:
    struct Result
    {
        int status;
        QString out;
        QString err;
    };
    Result run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(SORVANI_CLI), args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void initCreatesTheDatabaseOnceAndUpgradeReports()
    {
        TestDatabase db(false);
        ConnectionParams p = db.params();
        p.database = db.name() + QStringLiteral("_new");
        db.writeSettings(p, {});
        Result r = run({QStringLiteral("init")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("created at schema 5.2.0.10")));
        r = run({QStringLiteral("init")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("nothing changed")));

        db.session().exec(QStringLiteral("update `%1`.version set v4=\"7\"").arg(p.database));
        r = run({QStringLiteral("upgrade")});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("version before: 5.2.0.7\nversion after: 5.2.0.10\nbackup: ") + db.folder()
                                + QStringLiteral("update_oncesi_") + p.database),
                 qPrintable(r.out));
        db.session().exec(QStringLiteral("drop database `%1`").arg(p.database));
    }

    void badConnectionsSayWhichServerAndWhat_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("init, wrong password") << "init" << "password" << "Access denied";
        QTest::newRow("upgrade, wrong password") << "upgrade" << "password" << "Access denied";
        QTest::newRow("init, no server") << "init" << "port" << "127.0.0.1:1";
        QTest::newRow("upgrade, unknown database") << "upgrade" << "database" << "Unknown database";
    }

    void badConnectionsSayWhichServerAndWhat()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        TestDatabase db(false);
        ConnectionParams p = db.params();
        if (field == QLatin1String("password"))
            p.password = QStringLiteral("wrong");
        else if (field == QLatin1String("port"))
            p.port = 1;
        else
            p.database = QStringLiteral("no_such_database_x");
        db.writeSettings(p, {});
        const Result r = run({command});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        QVERIFY(!db.session().select(QStringLiteral("show tables")).size()); // nothing created
    }
};

QTEST_GUILESS_MAIN(TestCliSchema)
#include "tst_cli_schema.moc"
