/*
 * Runs `sorvani init` and `sorvani upgrade` against real server databases and checks their
 * reports, the schema they leave and the version table. Each test builds a TestDatabase, writes
 * settings pointing the command at the database it wants, runs the command and reads the results
 * through the test's own session. The current schema is 5.2.0.11. Init on a database that already
 * has it reports "nothing changed", and upgrade from an older version reports the versions before
 * and after and a backup path. Failed runs must exit with status 1 and leave the stored version as
 * it was.
 */
#include "komutsatiri.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "statementkiller.h"
#include "testdatabase.h"

#include <QtTest>

// `sorvani init` and `sorvani upgrade` as a user runs them.
class TestCliSchema : public QObject
{
    Q_OBJECT
private:
    // Commands are passed as given, with no prefix.
    KomutSonucu run(const QStringList &args) { return sorvani(args); }

private Q_SLOTS:
    void initCreatesTheDatabaseOnceAndUpgradeReports()
    {
        // A database named after the test one with "_new" is not there yet, so the first init must
        // create it; the empty second argument means no extra settings text.
        TestDatabase db(false);
        ConnectionParams p = db.params();
        p.database = db.name() + QStringLiteral("_new");
        db.writeSettings(p, {});
        KomutSonucu r = run({QStringLiteral("init")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("created at schema 5.2.0.11")));
        // A second init on the same database must find nothing to do.
        r = run({QStringLiteral("init")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("nothing changed")));

        // Rewinding v4 to 7 gives upgrade steps to run, and the report then names a backup file in
        // the test folder called update_oncesi_ followed by the database name.
        db.session().exec(QStringLiteral("update `%1`.version set v4=\"7\"").arg(p.database));
        r = run({QStringLiteral("upgrade")});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("version before: 5.2.0.7\nversion after: 5.2.0.11\nbackup: ")
                                + db.folder() + QStringLiteral("update_oncesi_") + p.database),
                 qPrintable(r.out));
        // The test made this database itself, so it drops it here.
        db.session().exec(QStringLiteral("drop database `%1`").arg(p.database));
    }

    // Where the main tables are missing, either command makes the whole schema, keeping
    // what is there; the other then finds nothing to do.
    void eitherCommandMakesTheMissingTables_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("leftovers");
        QTest::addColumn<QString>("expected");
        // Only the upgrade of an empty database has nothing to back up, so only that row expects
        // "backup: none".
        QTest::newRow("upgrade, empty") << "upgrade" << false << "version after: 5.2.0.11\nbackup: none\n";
        QTest::newRow("upgrade, version and archives left") << "upgrade" << true << "version after: 5.2.0.11\n";
        QTest::newRow("init, version and archives left") << "init" << true << "created at schema 5.2.0.11";
    }

    void eitherCommandMakesTheMissingTables()
    {
        QFETCH(QString, command);
        QFETCH(bool, leftovers);
        QFETCH(QString, expected);
        TestDatabase db(false);
        if (leftovers) {
            // What an upgrade used to leave on an empty database.
            db.session().exec(QStringLiteral("create table version (id int(11) unsigned not null auto_increment, "
                                             "v1 tinyint(4), v2 tinyint(4), v3 tinyint(4), v4 tinyint(4), "
                                             "primary key (id)) ENGINE=MyISAM"));
            db.session().exec(QStringLiteral("insert into version values (1, 5, 2, 0, 10)"));
            for (const QString &t : Schema::archiveTables())
                db.session().exec(Schema::createTableSql(t, QStringLiteral("MyISAM")));
            db.session().exec(QStringLiteral("insert into silinen_personel_kartlari (id, kartno) values (7, \"K7\")"));
        }
        db.writeSettings();
        KomutSonucu r = run({command});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(expected), qPrintable(r.out + r.err));
        QVERIFY(Schema::hasMainTables(db.session()));
        // The table count must equal Schema::tables(), so nothing is missing and nothing extra is
        // made.
        QCOMPARE(db.session().select(QStringLiteral("show tables")).size(), Schema::tables().size());
        if (leftovers)
            QCOMPARE(db.session()
                         .select(QStringLiteral("select count(*) from silinen_personel_kartlari"))
                         .value(0, 0)
                         .toInt(),
                     1);
        // After either command has run, both must find the database current: upgrade reports the
        // same version before and after and takes no backup.
        r = run({QStringLiteral("init")});
        QVERIFY(r.out.contains(QStringLiteral("nothing changed")));
        r = run({QStringLiteral("upgrade")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QStringLiteral("version before: 5.2.0.11\nversion after: 5.2.0.11\nbackup: none\n")));
    }

    // An old database brought up by `upgrade` has the columns and keys of one `init`
    // makes: here a database of 5.2.0.10, whose results counted minutes in one byte and
    // which kept no group history.
    void upgradeGivesTheSchemaOfInit()
    {
        // This database starts with the full schema, which the drop below needs.
        TestDatabase db;
        SqlSession &s = db.session();
        s.exec(QStringLiteral("drop table personel_grup_gecmisi"));
        for (const char *t : {"hesapsonuc", "silinen_hesapsonuc"})
            s.exec(QStringLiteral("alter table %1 modify girissay tinyint(4) default '0', modify girishesap "
                                  "tinyint(4) default '0'")
                       .arg(QLatin1String(t)));
        s.exec(QStringLiteral("update version set v4=10"));
        db.writeSettings();
        KomutSonucu r = run({QStringLiteral("upgrade")});
        QVERIFY2(r.status == 0 && r.out.contains(QStringLiteral("version before: 5.2.0.10\nversion after: 5.2.0.11")),
                 qPrintable(r.out + r.err));

        // A second database, made by init, to compare the upgraded one against.
        ConnectionParams p = db.params();
        p.database = db.name() + QStringLiteral("_init");
        db.writeSettings(p, {});
        r = run({QStringLiteral("init")});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Lists each column (table, name, type, nullability and default, with "NULL" for none) and
        // each index column of one database, in a fixed order. This lets two schemas compare entry
        // by entry however their tables were created.
        const auto schema = [&s](const QString &database) {
            const QString d = sql::quote(database);
            const SqlRows c = s.select(
                QStringLiteral("select concat_ws(' ', table_name, column_name, column_type, is_nullable, "
                               "ifnull(column_default, 'NULL')) from information_schema.columns where table_schema=%1 "
                               "order by table_name, ordinal_position")
                    .arg(d));
            const SqlRows k = s.select(QStringLiteral("select concat_ws(' ', table_name, index_name, non_unique, "
                                                      "seq_in_index, column_name) from information_schema.statistics "
                                                      "where table_schema=%1 order by table_name, index_name, "
                                                      "seq_in_index")
                                           .arg(d));
            QStringList out;
            // Columns first, then keys, into one list.
            for (const SqlRows *rows : {&c, &k}) {
                for (int i = 0; i < rows->size(); ++i)
                    out << rows->value(i, 0).toString();
            }
            return out;
        };
        const QStringList upgraded = schema(db.name());
        const QStringList made = schema(p.database);
        // Dropped before the checks, because a failing QVERIFY returns from the function and would
        // leave the database behind.
        s.exec(QStringLiteral("drop database %1").arg(sql::identifier(p.database)));
        // Checked on its own so that the comparison cannot pass with both schemas lacking the
        // widened column.
        QVERIFY(upgraded.contains(QStringLiteral("hesapsonuc girishesap int(11) YES 0")));
        QCOMPARE(upgraded, made);
    }

    // Any end but the current version is a failure: a connection lost in a step, or a
    // database of a newer program.
    void upgradeFailsUnlessTheVersionIsCurrent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<QString>("message");
        QTest::newRow("connection lost in a step")
            << "5.2.0.7" << true << "while running: ALTER TABLE personel_giriscikis";
        QTest::newRow("newer database") << "6.0.0.0" << false << "the database is at version 6.0.0.0, not 5.2.0.11";
    }

    void upgradeFailsUnlessTheVersionIsCurrent()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kill);
        QFETCH(QString, message);
        TestDatabase db;
        db.writeSettings();
        // The stored version must have four dot-separated parts, one for each of v1 to v4.
        const QStringList v = stored.split(QLatin1Char('.'));
        db.session().exec(QStringLiteral("update version set v1=%1, v2=%2, v3=%3, v4=%4").arg(v[0], v[1], v[2], v[3]));
        KomutSonucu r;
        if (kill) {
            // The step's key is missing, so its statement waits for the killer's lock.
            db.session().exec(QStringLiteral("alter table personel_giriscikis drop key kapi"));
            // The killer gets its own connection parameters, the table to hold and the start of
            // the statement to kill; wait() must report that it found and killed it.
            StatementKiller killer(db.params(), QStringLiteral("personel_giriscikis"),
                                   QStringLiteral("ALTER TABLE personel_giriscikis"));
            r = run({QStringLiteral("upgrade")});
            QVERIFY2(killer.wait(), qPrintable(killer.error() + r.out));
        } else {
            r = run({QStringLiteral("upgrade")});
        }
        // Both failures exit with status 1, print no "version after" line and leave the stored
        // version untouched.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("upgrade failed: ")) && r.err.contains(message), qPrintable(r.err));
        QVERIFY(!r.out.contains(QStringLiteral("version after: 5.2.0.11")));
        const SqlRows row = db.session().select(QStringLiteral("select concat_ws('.', v1, v2, v3, v4) from version"));
        QCOMPARE(row.value(0, 0).toString(), stored);
        // The interrupted upgrade can be run again from the same stored version and then
        // completes.
        if (kill) {
            r = run({QStringLiteral("upgrade")});
            QCOMPARE(r.status, 0);
            QVERIFY(r.out.contains(QStringLiteral("version after: 5.2.0.11")));
        }
    }

    // Each row breaks one connection field and names the text the error must contain.
    void badConnectionsSayWhichServerAndWhat_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("init, wrong password") << "init"
                                              << "password"
                                              << "Access denied";
        QTest::newRow("upgrade, wrong password") << "upgrade"
                                                 << "password"
                                                 << "Access denied";
        QTest::newRow("init, no server") << "init"
                                         << "port"
                                         << "127.0.0.1:1";
        QTest::newRow("upgrade, unknown database") << "upgrade"
                                                   << "database"
                                                   << "Unknown database";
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
        const KomutSonucu r = run({command});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        // The test's own database must still have no tables, so a failed connection creates
        // nothing there either.
        QVERIFY(!db.session().select(QStringLiteral("show tables")).size()); // nothing created
    }
};

QTEST_GUILESS_MAIN(TestCliSchema)
#include "tst_cli_schema.moc"
