/*
 * Runs SchemaUpgrade on a new TestDatabase for each case, using a FixedClock so the backup's name
 * is known in advance. VersiyonKontrol puts the stored version in a class. run makes any missing
 * tables, writes a backup, applies the steps that class calls for and stores 5.2.0.11. The helpers
 * read and set the version row, list tables and fields, and drop the archives to imitate older
 * layouts. The cases cover which steps run, runs repeated over a done database, a stop partway
 * through and a backup that cannot be written. They also check the backup's text format.
 */
#include "clock.h"
#include "database.h"
#include "dberror.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "statementkiller.h"
#include "testdatabase.h"
#include "upgrade.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The version check, the two steps and the backup written before the first of them.
class TestUpgrade : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;
    // The fixed time puts this date, hour and minute into the backup name. Seconds are not part of
    // the name, so two runs within the same minute want the same file.
    FixedClock m_clock{QDateTime(QDate(2009, 6, 5), QTime(14, 5, 33))};

    SqlSession &s() { return m_db->session(); }

    QString version()
    {
        const SqlRows r = s().select(QStringLiteral("select v1, v2, v3, v4 from version where id=1"));
        // With no row 1 the result is an empty string, which never equals a version.
        if (r.isEmpty())
            return {};
        return QStringLiteral("%1.%2.%3.%4")
            .arg(r.value(0, 0).toInt())
            .arg(r.value(0, 1).toInt())
            .arg(r.value(0, 2).toInt())
            .arg(r.value(0, 3).toInt());
    }
    void setVersion(const QString &v)
    {
        // Needs exactly four dot-separated parts, one for each of the columns v1 to v4.
        const QStringList p = v.split(QLatin1Char('.'));
        s().exec(QStringLiteral("update version set v1=%1, v2=%2, v3=%3, v4=%4 where id=1")
                     .arg(sql::quote(p[0]), sql::quote(p[1]), sql::quote(p[2]), sql::quote(p[3])));
    }
    QStringList tables()
    {
        const SqlRows r = s().select(QStringLiteral("show tables"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    QStringList columns(const QString &table)
    {
        // The table name is put into the statement unquoted, so it must be a plain identifier.
        const SqlRows r = s().select(QStringLiteral("show fields from %1").arg(table));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }
    void dropArchives()
    {
        for (const QString &t : Schema::archiveTables())
            s().exec(QStringLiteral("drop table %1").arg(t));
    }
    // This is the name the upgrade is expected to write: the prefix, the database name, then the
    // clock's date and its hour and minute.
    QString backupPath() const { return m_db->folder() + QStringLiteral("update_oncesi_%1_20090605_1405.dat").arg(m_db->name()); }
    void removeBackups()
    {
        QDir dir(m_db->folder());
        // Removes leftover backups, so a file from an earlier case can neither pass an existence
        // check nor push the new backup onto the _1 name.
        for (const QString &f : dir.entryList({QStringLiteral("update_oncesi_*")}, QDir::Files))
            dir.remove(f);
    }
    // Each call builds a new SchemaUpgrade over the current session, folder and clock.
    SchemaUpgrade upgrade() { return SchemaUpgrade(s(), m_db->name(), m_db->folder(), m_clock); }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        removeBackups();
    }
    void cleanup() { m_db.reset(); }

    void classes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("sinif");
        QTest::newRow("5.1.9.99") << "5.1.9.99" << 0;
        QTest::newRow("5.2.0.0") << "5.2.0.0" << 0;
        QTest::newRow("5.2.0.1") << "5.2.0.1" << 2;
        QTest::newRow("5.2.0.9 is older than 5.2.0.10") << "5.2.0.9" << 2;
        QTest::newRow("5.2.0.10") << "5.2.0.10" << 4;
        QTest::newRow("5.2.0.11") << "5.2.0.11" << 3;
        QTest::newRow("6.0.0.0") << "6.0.0.0" << 3;
    }
    void classes()
    {
        QFETCH(QString, stored);
        QFETCH(int, sinif);
        setVersion(stored);
        QCOMPARE(SchemaUpgrade::VersiyonKontrol(s().select(QStringLiteral("select * from version where id=1"))), sinif);
    }

    void intermediateVersionRunsStepTwoOnly()
    {
        setVersion(QStringLiteral("5.2.0.5"));
        dropArchives();
        s().exec(QStringLiteral("alter table personel_giriscikis drop key kapi"));
        s().exec(QStringLiteral("alter table cihazlar add kapiid int")); // step 1 would drop it
        SchemaUpgrade u = upgrade();
        u.run();
        QCOMPARE(version(), QStringLiteral("5.2.0.11"));
        QVERIFY(columns(QStringLiteral("cihazlar")).contains(QStringLiteral("kapiid")));
        for (const QString &t : Schema::archiveTables())
            QVERIFY(tables().contains(t));
        // The restored kapi key spans three columns, and show index gives one row for each.
        QCOMPARE(s().select(QStringLiteral("show index from personel_giriscikis where key_name='kapi'")).size(), 3);
        // backupFile reports the path that was written. It is the plain expected name because no
        // earlier backup held it.
        QCOMPARE(u.backupFile(), backupPath());
        QVERIFY(QFile::exists(backupPath()));
    }

    void oldDatabaseWithoutVersionTableRunsBothSteps()
    {
        // A database of the old layout: terminals with the dropped columns, no
        // version table, no archives, no secondary keys on the records.
        s().exec(QStringLiteral("drop table version; drop table cihazlar; drop table personel_giriscikis"));
        dropArchives();
        // The old cihazlar layout, with the kapiid and giriscikis columns that step one removes,
        // plus one row to carry the values the upgrade fills in.
        s().exec(QStringLiteral("create table cihazlar (id int(11) unsigned not null auto_increment, cihazno int, "
                                "kapiid int, giriscikis int, cihazadi text, cihazadres int, primary key (id)) "
                                "ENGINE=MyISAM"));
        s().exec(QStringLiteral("insert into cihazlar (id, cihazno, cihazadi) values (\"\", \"3\", \"Giriş\")"));
        s().exec(QStringLiteral("create table personel_giriscikis (id int(11) unsigned not null auto_increment, "
                                "personel_id int(11) unsigned not null default 0, tarih date, giris_saat time, "
                                "primary key (id)) ENGINE=MyISAM"));
        SchemaUpgrade u = upgrade();
        u.run();
        QCOMPARE(version(), QStringLiteral("5.2.0.11"));
        // After the upgrade exactly these columns remain, in this order. The old row gets the
        // values checked just below.
        QCOMPARE(columns(QStringLiteral("cihazlar")),
                 QStringList({"id", "cihazno", "makineno", "portno", "baudrate", "ipadres", "ipport", "durum",
                              "cihazadi", "baglantitipi", "cihazadres", "aktif", "denemesayisi"}));
        const SqlRows c = s().select(QStringLiteral("select ipadres, ipport, baudrate, aktif from cihazlar"));
        QCOMPARE(c.value(0, 0).toString(), QStringLiteral("192.168.1.201"));
        QCOMPARE(c.value(0, 1).toInt(), 4370);
        QCOMPARE(c.value(0, 2).toInt(), 5);
        QCOMPARE(c.value(0, 3).toInt(), 1);
        // The tarih key covers two columns, so show index gives two rows.
        QCOMPARE(s().select(QStringLiteral("show index from personel_giriscikis where key_name='tarih'")).size(), 2);
        for (const QString &t : Schema::archiveTables())
            QVERIFY(tables().contains(t));
        QVERIFY(QFile::exists(backupPath()));

        // Run again on the same database: every repeated change is skipped silently.
        setVersion(QStringLiteral("5.2.0.0"));
        upgrade().run();
        QCOMPARE(version(), QStringLiteral("5.2.0.11"));
    }

    // A database at 5.2.0.10: the result table's one-byte columns (and their archive's)
    // are widened, keeping their rows, and the group history is added; the backup is
    // written first.
    void versionTenGetsStepThree()
    {
        setVersion(QStringLiteral("5.2.0.10"));
        // Drops the history table and narrows both counters to tinyint, each with a row, to
        // imitate a database at 5.2.0.10.
        s().exec(QStringLiteral("drop table personel_grup_gecmisi"));
        for (const QString &t : {QStringLiteral("hesapsonuc"), QStringLiteral("silinen_hesapsonuc")}) {
            s().exec(QStringLiteral("alter table %1 modify girissay tinyint(4) default '0', modify girishesap "
                                    "tinyint(4) default '0'")
                         .arg(t));
            s().exec(
                QStringLiteral("insert into %1 (id, personel_id, girissay, girishesap) values (5, 7, 3, 200)").arg(t));
        }
        SchemaUpgrade u = upgrade();
        u.run();
        QCOMPARE(version(), QStringLiteral("5.2.0.11"));
        QVERIFY(QFile::exists(backupPath()));
        QVERIFY(tables().contains(QStringLiteral("personel_grup_gecmisi")));
        for (const QString &t : {QStringLiteral("hesapsonuc"), QStringLiteral("silinen_hesapsonuc")}) {
            // 300 and 2259 do not fit a tinyint. Reading them back unchanged shows the columns
            // were widened, and personel_id 7 shows the old row was kept.
            s().exec(QStringLiteral("update %1 set girishesap=2259, girissay=300 where id=5").arg(t));
            const SqlRows r = s().select(QStringLiteral("select personel_id, girissay, girishesap from %1").arg(t));
            QCOMPARE(r.value(0, 0).toInt(), 7);
            QCOMPARE(r.value(0, 1).toInt(), 300);
            QCOMPARE(r.value(0, 2).toInt(), 2259);
        }
    }

    void currentVersionRunsNothing()
    {
        // At the current version nothing runs. The kapiid column that step one would drop stays,
        // and no backup is written.
        s().exec(QStringLiteral("alter table cihazlar add kapiid int"));
        SchemaUpgrade u = upgrade();
        u.run();
        QVERIFY(u.backupFile().isEmpty());
        QVERIFY(!QFile::exists(backupPath()));
        QVERIFY(columns(QStringLiteral("cihazlar")).contains(QStringLiteral("kapiid")));
    }

    void secondUpgradeInTheSameMinuteKeepsTheFirstBackup()
    {
        setVersion(QStringLiteral("5.2.0.3"));
        upgrade().run();
        QFile first(backupPath());
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray firstContent = first.readAll();
        first.close();
        setVersion(QStringLiteral("5.2.0.3"));
        // A row is added between the runs, so the second backup is written over different data.
        s().exec(QStringLiteral("insert into grup (id, aciklama) values (\"\", \"Yeni\")"));
        upgrade().run();
        // The earlier backup is moved to the name with _1, keeping its content, and the new backup
        // takes the plain name.
        QFile renamed(backupPath() + QStringLiteral("_1"));
        QVERIFY(renamed.open(QIODevice::ReadOnly));
        QCOMPARE(renamed.readAll(), firstContent);
        QVERIFY(QFile::exists(backupPath()));
    }

    void backupIsTheServersExportFormat()
    {
        // The value holds a tab, a backslash, double quotes and a newline, to check how they are
        // escaped.
        s().exec(QStringLiteral("insert into grup (id, aciklama) values (\"7\", %1)")
                     .arg(sql::quote(QStringLiteral("Tab\there\\ \"q\"\nnew"))));
        s().exec(QStringLiteral("insert into gun (id, aciklama, gun_donum) values (\"2\", \"Hafta içi\", NULL)"));
        // yedekal writes the backup alone, without running any upgrade step.
        upgrade().yedekal(backupPath());
        QFile f(backupPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // Each row is one line with its fields separated by tabs. A tab, backslash or newline
        // inside a value is kept but has a backslash put before it, while quotes are written as
        // they are.
        QVERIFY(text.contains("[Table]grup\n7\tTab\\\there\\\\ \"q\"\\\nnew\n[Table]"));
        // A NULL field is written as \N.
        QVERIFY(text.contains(QStringLiteral("[Table]gun\n2\tHafta içi\t\\N\n[Table]").toUtf8()));
        // A table without rows is its header line alone.
        QVERIFY(text.contains("[Table]mola\n[Table]"));
        QVERIFY(text.startsWith("[Table]"));
        // Only the backup file is written; no Yedekislem.txt is left in the folder.
        QVERIFY(!QFile::exists(m_db->folder() + QStringLiteral("Yedekislem.txt")));
    }

    // A statement that gets no answer stops the upgrade where it is: nothing after it
    // runs, the version stays, and a later run finishes the work.
    void unansweredStatementStopsTheUpgrade_data()
    {
        QTest::addColumn<bool>("kill");
        QTest::newRow("connection killed") << true;
        QTest::newRow("lock wait time-out") << false;
    }

    void unansweredStatementStopsTheUpgrade()
    {
        // When kill is set, a helper connection kills the ALTER once it runs. Otherwise a read
        // lock held by the test session, with a one-second lock wait limit, makes the ALTER time
        // out.
        QFETCH(bool, kill);
        setVersion(QStringLiteral("5.2.0.5"));
        dropArchives();
        s().exec(QStringLiteral("alter table personel_giriscikis drop key kapi"));
        const QString statement = QStringLiteral("ALTER TABLE personel_giriscikis");
        {
            // The upgrade runs on a connection of its own, so it can be killed or blocked while
            // the test session holds the lock.
            SqlSession isci(Database::open(m_db->params(), QStringLiteral("upgrade")));
            std::unique_ptr<StatementKiller> killer;
            if (kill) {
                // Built with the table and the statement's starting text; wait and error are read
                // once the run has stopped.
                killer = std::make_unique<StatementKiller>(m_db->params(), QStringLiteral("personel_giriscikis"),
                                                           statement);
            } else {
                isci.exec(QStringLiteral("set session lock_wait_timeout=1"));
                s().exec(QStringLiteral("lock tables personel_giriscikis read"));
            }
            SchemaUpgrade u(isci, m_db->name(), m_db->folder(), m_clock);
            QString stoppedAt;
            try {
                // run is expected to throw. If it does not, stoppedAt stays empty and the
                // startsWith check below fails.
                u.run();
            } catch (const DbError &e) {
                QVERIFY2(e.isLostOrTimedOut(), qPrintable(e.text()));
                stoppedAt = e.sql();
            }
            // In the lock case the lock is released here, so the later run on the main session is
            // not blocked.
            if (killer)
                QVERIFY2(killer->wait(), qPrintable(killer->error()));
            else
                s().exec(QStringLiteral("unlock tables"));
            QVERIFY2(stoppedAt.startsWith(statement), qPrintable(stoppedAt));
            // The backup was already written before the ALTER was reached.
            QVERIFY(QFile::exists(u.backupFile()));
        }
        // Closed only after the block ends, when no SqlSession holds the connection any longer.
        Database::close(QStringLiteral("upgrade"));
        QCOMPARE(version(), QStringLiteral("5.2.0.5"));
        QVERIFY(tables().contains(QStringLiteral("silinen_hesapsonuc"))); // what ran before stays

        // A second run on the main session finishes the steps the first run did not reach.
        upgrade().run();
        QCOMPARE(version(), QStringLiteral("5.2.0.11"));
        QCOMPARE(s().select(QStringLiteral("show index from personel_giriscikis where key_name='kapi'")).size(), 3);
    }

    // Tables that are missing are made before the version is looked at; what is there
    // stays, rows and all.
    void missingMainTablesAreMadeFirst_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("backup");
        // An empty drop stands for every table in Schema::tables(). The loop below still spares
        // the version table and the archives.
        QTest::newRow("left with the version and the archives only") << ""
                                                                     << "5.2.0.11" << false;
        QTest::newRow("left by a first step on an empty database") << ""
                                                                   << "5.2.0.1" << false;
        QTest::newRow("current database without two tables") << "hesapsonuc,hareketler"
                                                             << "5.2.0.11" << false;
        // backup says whether a backup file is expected. Among these rows, only the older database
        // with one table missing gets one.
        QTest::newRow("older database without one table") << "mola"
                                                          << "5.2.0.3" << true;
    }

    void missingMainTablesAreMadeFirst()
    {
        QFETCH(QString, drop);
        QFETCH(QString, stored);
        QFETCH(bool, backup);
        // The rows put into an archive and into grup show what happens to existing tables and
        // their data.
        s().exec(QStringLiteral("insert into silinen_personel_kartlari (id, kartno) values (\"5\", \"K5\")"));
        s().exec(QStringLiteral("insert into grup (id, aciklama) values (\"3\", \"Kalan\")"));
        const QStringList dropped = drop.isEmpty() ? QStringList(Schema::tables()) : drop.split(QLatin1Char(','));
        for (const QString &t : dropped) {
            // Archives and the version table are never dropped, so the stored version can still be
            // read.
            if (!t.startsWith(QLatin1String("silinen_")) && t != QLatin1String("version"))
                s().exec(QStringLiteral("drop table %1").arg(t));
        }
        setVersion(stored);
        SchemaUpgrade u = upgrade();
        u.run();
        QCOMPARE(version(), QStringLiteral("5.2.0.11"));
        QStringList expected = Schema::tables();
        QStringList got = tables();
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
        QCOMPARE(s().select(QStringLiteral("select kartno from silinen_personel_kartlari")).value(0, 0).toString(),
                 QStringLiteral("K5"));
        // grup is empty only when it was dropped and made again; otherwise its row remains.
        QCOMPARE(s().select(QStringLiteral("select count(*) from grup")).value(0, 0).toInt(),
                 dropped.contains(QStringLiteral("grup")) ? 0 : 1);
        QCOMPARE(!u.backupFile().isEmpty(), backup);
    }

    void failedBackupLeavesTheSchemaUnchanged()
    {
        setVersion(QStringLiteral("5.2.0.4"));
        dropArchives();
        // Both names taken: the old backup cannot step aside, twice.
        for (const QString &p : {backupPath(), backupPath() + QStringLiteral("_1")}) {
            // Each file is created empty, which is enough to take both the plain name and the _1
            // name.
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // run throws DbError before any step runs, so the version stays the same and the dropped
        // archive table is still missing.
        QVERIFY_THROWS_EXCEPTION(DbError, upgrade().run());
        QCOMPARE(version(), QStringLiteral("5.2.0.4"));
        QVERIFY(!tables().contains(QStringLiteral("silinen_hesapsonuc")));
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
