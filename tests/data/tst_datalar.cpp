/*
 * Tests Tdatalar, the data module, on a new TestDatabase for each test. start() writes the
 * settings, builds the module from sorvani.ini with a fixed clock and a callback that collects
 * error messages, and runs DataModuleCreate. The tests cover what start-up does to the database:
 * it empties hareketler, creates a missing schema at the current version, or upgrades an old one
 * after a backup. They also cover settings parsing and failures that stop start-up. Beyond
 * start-up they check the DataSet objects the module exposes: master and detail sets, posts with
 * their signals, updates of single columns, and refusal of values a column cannot hold.
 */
#include "clock.h"
#include "database.h"
#include "datalar.h"
#include "dataset.h"
#include "dberror.h"
#include "inifile.h"
#include "programfolder.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "testdatabase.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlError>
#include <QtTest>

// The data module's start-up and its data sets, on a real database.
class TestDatalar : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so that init can make a new database for each test and cleanup can destroy
    // it.
    std::unique_ptr<TestDatabase> m_db;
    // Fixed at 2026-03-02 09:30, so the backup file name ends in _20260302_0930.
    FixedClock m_clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30))};
    // Messages the module reports through its callback, cleared before each test.
    QStringList m_errors;

    SqlSession &s() { return m_db->session(); }

    // Returns the module even when start-up failed; the result of DataModuleCreate reaches the
    // caller only through ok.
    std::unique_ptr<Tdatalar> start(const QString &extraSettings = {}, bool *ok = nullptr)
    {
        m_db->writeSettings(extraSettings);
        // Static so the object outlives this call; each call assigns it again to reread the file
        // just written.
        static IniFile ini;
        ini = IniFile(ProgramFolder::file(QStringLiteral("sorvani.ini")));
        auto d = std::make_unique<Tdatalar>(ini, m_clock, [this](const QString &m) { m_errors << m; });
        const bool started = d->DataModuleCreate();
        if (ok)
            *ok = started;
        return d;
    }

    void addPerson(int id, const QString &card)
    {
        // Both values go through sql::quote; every person gets the name "Ad".
        s().exec(QStringLiteral("insert into personel_kartlari (id, kartno, adi) values (%1, %2, \"Ad\")")
                     .arg(sql::quote(id), sql::quote(card)));
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        m_errors.clear();
    }
    void cleanup() { m_db.reset(); }

    // Start-up must empty only the movement log: the entry/exit row survives and is already loaded
    // into its data set.
    void startEmptiesTheMovementLogOnly()
    {
        addPerson(1, QStringLiteral("00001"));
        s().exec(QStringLiteral("insert into hareketler (id, kartno) values (\"\", \"00001\"), (\"\", \"00002\")"));
        s().exec(QStringLiteral("insert into personel_giriscikis (id, personel_id, kartno, tarih) values "
                                "(\"\", \"1\", \"00001\", \"2026-03-02\")"));
        bool ok = false;
        auto d = start({}, &ok);
        QVERIFY2(ok, qPrintable(m_errors.join(QLatin1Char('\n'))));
        QVERIFY(d->isConnected());
        QCOMPARE(s().select(QStringLiteral("select count(*) from hareketler")).value(0, 0).toInt(), 0);
        QCOMPARE(s().select(QStringLiteral("select count(*) from personel_giriscikis")).value(0, 0).toInt(), 1);
        QVERIFY(d->harekettable()->isOpen());
        QCOMPARE(d->giriscikistable()->rowCount(), 1);
    }

    void settingsReachTheModule()
    {
        // giriskontrol=2 must read as kapiKontrol true; the other keys map one to one onto
        // ayarlar().
        auto d = start(QStringLiteral("[ayarlar]\ngiriskontrol=2\nekcikissaat=35\nizinsizlerikaydet=1\n"
                                      "HareketSilLimit=50\nHareketSilSayi=10\nkotaasimi=1\n"));
        QVERIFY(d->isConnected());
        QCOMPARE(d->ayarlar().engine.kapiKontrol, true);
        QCOMPARE(d->ayarlar().engine.ekCikisSaat, 35);
        QCOMPARE(d->ayarlar().engine.izinsizleriKaydet, true);
        QCOMPARE(d->ayarlar().hareketSilLimit, 50);
        QCOMPARE(d->ayarlar().hareketSilSayi, 10);
        QCOMPARE(d->ayarlar().kotaAsimi, 1);
    }

    // The data layer refuses a row without the values it needs, whichever window
    // stores it, and stores nothing.
    void requiredColumnsRefuseEmptyRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("message");
        QTest::newRow("card without number") << "personel_kartlari"
                                             << "kartno"
                                             << "Field 'kartno' must have a value";
        QTest::newRow("permission without start") << "ozel_plan"
                                                  << "basla"
                                                  << "Field 'Başla' must have a value";
        QTest::newRow("permission without count") << "ozel_plan"
                                                  << "giris_sayisi"
                                                  << "Field 'Giriş Sayısı' must have a value";
        QTest::newRow("window without kind") << "gun_detay"
                                             << "tip"
                                             << "Field 'Hesap Tipi' must have a value";
        QTest::newRow("department without name") << "kodlar_bolum"
                                                 << "aciklama"
                                                 << "Field 'Açıklama' must have a value";
        QTest::newRow("company without name") << "kodlar_sirket"
                                              << "aciklama"
                                              << "Field 'Açıklama' must have a value";
    }

    void requiredColumnsRefuseEmptyRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, empty);
        QFETCH(QString, message);
        auto d = start();
        QVERIFY(d->isConnected());
        // The data set is found by an object name equal to its table name.
        DataSet *ds = d->findChild<DataSet *>(table);
        QVERIFY(ds);
        ds->open();
        const int row = ds->append();
        // One value for every column any of the tables needs; only those the data set has
        // (fieldIndex >= 0) are set.
        const QHash<QString, QVariant> values
            = {{"kartno", "00042"},   {"adi", "Ad"},        {"tip", 1},          {"basla", "09:00:00"},
               {"bitis", "10:00:00"}, {"sure", "00:10:00"}, {"giris_sayisi", 2}, {"aciklama", "Üretim"}};
        for (auto it = values.begin(); it != values.end(); ++it) {
            const int c = ds->fieldIndex(it.key());
            if (c >= 0)
                ds->setData(ds->index(row, c), it.key() == empty ? QVariant(QString()) : it.value());
        }
        // Except for kartno and aciklama, the column under test is then set to null as well, so
        // those two test empty text and the rest test null. The expected messages use field
        // labels, except for kartno.
        if (empty != QLatin1String("kartno") && empty != QLatin1String("aciklama"))
            ds->setData(ds->index(row, ds->fieldIndex(empty)), QVariant());
        try {
            ds->post();
            QFAIL("stored");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), message);
        }
        // A refused row stays pending with nothing in the table; putting the value back must let
        // the same row post.
        QVERIFY(ds->hasPendingChanges());
        QCOMPARE(s().select(QStringLiteral("select count(*) from %1").arg(table)).value(0, 0).toInt(), 0);
        ds->setData(ds->index(row, ds->fieldIndex(empty)), values.value(empty));
        ds->post();
        QCOMPARE(s().select(QStringLiteral("select count(*) from %1").arg(table)).value(0, 0).toInt(), 1);
    }

    void failuresStopTheStartUp_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Text in a numeric setting must fail start-up with a message quoting the value.
        QTest::newRow("non-numeric kotaasimi") << "kotaasimi"
                                               << "x"
                                               << "'x' is not a valid integer value";
        QTest::newRow("non-numeric ekcikissaat") << "ekcikissaat"
                                                 << "yirmi"
                                                 << "'yirmi' is not a valid integer value";
        QTest::newRow("wrong password") << "password"
                                        << "wrong"
                                        << "Access denied";
        QTest::newRow("unknown database") << "database"
                                          << "no_such_db_here"
                                          << "no_such_db_here";
        QTest::newRow("unreachable server") << "port"
                                            << "1"
                                            << "127.0.0.1:1";
    }

    void failuresStopTheStartUp()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Start-up empties hareketler, so this row surviving shows that the failure stopped
        // start-up before that step.
        s().exec(QStringLiteral("insert into hareketler (id, kartno) values (\"\", \"1\")"));
        ConnectionParams login = m_db->params();
        QString extra;
        // Connection fields go into the login parameters; any other key goes into an [ayarlar]
        // section.
        if (key == QLatin1String("password"))
            login.password = value;
        else if (key == QLatin1String("database"))
            login.database = value;
        else if (key == QLatin1String("port"))
            login.port = value.toInt();
        else
            extra = QStringLiteral("[ayarlar]\n%1=%2\n").arg(key, value);
        m_db->writeSettings(login, extra);
        // Built directly instead of through start(), because the settings here carry changed login
        // parameters.
        IniFile ini(ProgramFolder::file(QStringLiteral("sorvani.ini")));
        Tdatalar d(ini, m_clock, [this](const QString &m) { m_errors << m; });
        QVERIFY(!d.DataModuleCreate());
        QVERIFY(!d.isConnected());
        // Exactly one message, naming the failure.
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(message), qPrintable(m_errors.first()));
        // Nothing after the failed step ran: the movement log keeps its row.
        QCOMPARE(s().select(QStringLiteral("select count(*) from hareketler")).value(0, 0).toInt(), 1);
    }

    void databaseWithoutMainTablesIsCreatedAtTheCurrentVersion_data()
    {
        QTest::addColumn<bool>("keepArchives");
        QTest::newRow("empty") << false;
        QTest::newRow("only the version and the archives") << true;
    }

    void databaseWithoutMainTablesIsCreatedAtTheCurrentVersion()
    {
        QFETCH(bool, keepArchives);
        // Either keep only the version table and the archives, or drop every table.
        if (keepArchives) {
            for (const QString &t : Schema::tables()) {
                if (t != QLatin1String("version") && !Schema::archiveTables().contains(t))
                    s().exec(QStringLiteral("drop table %1").arg(t));
            }
        } else {
            m_db->dropAllTables();
        }
        auto d = start();
        QVERIFY2(d->isConnected(), qPrintable(m_errors.join(QLatin1Char('\n'))));
        QVERIFY(m_errors.isEmpty());
        QVERIFY(Schema::hasMainTables(s()));
        QCOMPARE(s().select(QStringLiteral("show tables")).size(), Schema::tables().size());
        QCOMPARE(s().select(QStringLiteral("select v4 from version where id=1")).value(0, 0).toInt(), 11);
        // A newly created database has nothing to back up.
        QVERIFY(d->backupFile().isEmpty());
    }

    void oldDatabaseIsUpgradedWithBackup()
    {
        // Setting v4 to 2 makes the database old; the backup name is the test folder,
        // update_oncesi_, the database name and the fixed clock's time.
        s().exec(QStringLiteral("update version set v4=\"2\" where id=1"));
        auto d = start();
        QVERIFY(d->isConnected());
        QCOMPARE(s().select(QStringLiteral("select v4 from version where id=1")).value(0, 0).toInt(), 11);
        QCOMPARE(d->backupFile(),
                 m_db->folder() + QStringLiteral("update_oncesi_%1_20260302_0930.dat").arg(m_db->name()));
        QVERIFY(QFile::exists(d->backupFile()));
    }

    void detailDataSetsFollowTheirMaster()
    {
        // Card numbers run opposite to ids. Person 1 has one entry/exit row and person 2 has two.
        addPerson(1, QStringLiteral("B"));
        addPerson(2, QStringLiteral("A"));
        s().exec(QStringLiteral("insert into personel_giriscikis (id, personel_id, tarih) values "
                                "(\"\", \"1\", \"2026-03-01\"), (\"\", \"2\", \"2026-03-01\"), "
                                "(\"\", \"2\", \"2026-03-02\")"));
        auto d = start();
        // Persons are sorted by card number: A (id 2) first.
        QCOMPARE(d->personeltable()->currentId().toInt(), 2);
        // The first person shown is id 2, so the detail set holds that person's two rows.
        QCOMPARE(d->giriscikistable()->rowCount(), 2);
        // Row 1 is person 1 (card B), and the detail set follows with that person's single row.
        d->personeltable()->setCurrentRow(1);
        QCOMPARE(d->personeltable()->currentId().toInt(), 1);
        QCOMPARE(d->giriscikistable()->rowCount(), 1);
        QCOMPARE(d->giriscikistable()->currentValue(QStringLiteral("personel_id")).toInt(), 1);
    }

    void editsArePostedWithTheirHooks()
    {
        s().exec(QStringLiteral("insert into grup (id, aciklama) values (\"4\", \"Eski\")"));
        auto d = start();
        DataSet *grup = d->gruptable();
        QSignalSpy edited(grup, &DataSet::afterEdit);
        QSignalSpy posted(grup, &DataSet::afterPost);
        // Quotes, a semicolon and a backslash must be stored exactly as given.
        const QString name = QStringLiteral("Vardiya \"A\"; 'B' \\ C");
        QVERIFY(grup->setData(grup->index(0, grup->fieldIndex(QStringLiteral("aciklama"))), name));
        QCOMPARE(edited.size(), 1);
        // Set before the post; the post must clear it again.
        d->setYeniKayit(true);
        grup->post();
        QCOMPARE(posted.size(), 1);
        QVERIFY(!d->yeniKayit());
        QCOMPARE(s().select(QStringLiteral("select aciklama from grup where id=4")).value(0, 0).toString(), name);

        // Only the changed column is sent: a change made meanwhile by the other
        // program to another column of the row survives.
        s().exec(
            QStringLiteral("insert into cihazlar (id, cihazno, cihazadi, durum) values (\"9\", \"9\", \"K\", \"0\")"));
        // Refresh so the data set holds the row with durum 0; the update after it changes durum
        // behind the data set's back.
        d->cihaztable()->refresh();
        s().exec(QStringLiteral("update cihazlar set durum=\"1\" where id=9"));
        DataSet *cihaz = d->cihaztable();
        QVERIFY(
            cihaz->setData(cihaz->index(0, cihaz->fieldIndex(QStringLiteral("cihazadi"))), QStringLiteral("Giriş")));
        cihaz->post();
        const SqlRows c = s().select(QStringLiteral("select cihazadi, durum from cihazlar where id=9"));
        QCOMPARE(c.value(0, 0).toString(), QStringLiteral("Giriş"));
        // durum is still 1, so the post did not write back the stale 0 it had read.
        QCOMPARE(c.value(0, 1).toInt(), 1);

        // A new plan row takes the group's id.
        d->plantable()->append();
        DataSet *plan = d->plantable();
        plan->setData(plan->index(plan->currentRow(), plan->fieldIndex(QStringLiteral("tarih"))), QDate(2026, 3, 2));
        plan->post();
        QCOMPARE(s().select(QStringLiteral("select grup_id from plan")).value(0, 0).toInt(), 4);
        // The new row stays in the data set after the post.
        QCOMPARE(plan->rowCount(), 1);
    }

    // An edit that leaves a value as it was changes nothing; the next real edit still
    // counts as the start of editing, after a store and after "İptal" alike.
    void anUnchangedEditDoesNotHideTheNextOne_data()
    {
        QTest::addColumn<bool>("afterCancel");
        QTest::newRow("after a store") << false;
        QTest::newRow("after İptal") << true;
    }
    void anUnchangedEditDoesNotHideTheNextOne()
    {
        QFETCH(bool, afterCancel);
        s().exec(QStringLiteral("insert into grup (id, aciklama) values (4, 'Eski')"));
        auto d = start();
        DataSet *grup = d->gruptable();
        const QModelIndex ad = grup->index(0, grup->fieldIndex(QStringLiteral("aciklama")));
        if (afterCancel) {
            QVERIFY(grup->setData(ad, QStringLiteral("Vazgeçilen")));
            grup->cancel();
        } else {
            QVERIFY(grup->setData(ad, QStringLiteral("Önceki")));
            grup->post();
        }
        QSignalSpy edited(grup, &DataSet::afterEdit);
        // Writing back the value already shown must leave nothing pending and emit no afterEdit.
        QVERIFY(grup->setData(grup->index(0, ad.column()), grup->data(grup->index(0, ad.column()))));
        QVERIFY(!grup->hasPendingChanges());
        QCOMPARE(edited.size(), 0);
        // A real edit must emit afterEdit once, even after the earlier store or cancel.
        QVERIFY(grup->setData(grup->index(0, ad.column()), QStringLiteral("Yeni")));
        QCOMPARE(edited.size(), 1);
        QVERIFY(grup->hasPendingChanges());
        grup->post();
        QCOMPARE(s().select(QStringLiteral("select aciklama from grup where id=4")).value(0, 0).toString(),
                 QStringLiteral("Yeni"));
    }

    // A value goes to its column as the value it is, or not at all: text in a number
    // column is read as a Turkish clerk writes numbers, and what the column would cut or
    // zero in silence (the session is non-strict) is refused, naming the field.
    void valuesTheColumnCannotHoldAreRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("refusal");
        // Adds one data row; an empty stored value marks a refused case, and refusal is empty for
        // accepted ones.
        auto row = [](const char *name, const char *column, const QVariant &value, const char *stored,
                      const char *refusal = "") {
            QTest::newRow(name) << QString::fromLatin1(column) << value << QString::fromUtf8(stored)
                                << QString::fromUtf8(refusal);
        };
        // A decimal comma or point is accepted; "1.234,5" reads the point as grouping, giving
        // 1234.50000. Stored values show the column's five decimals.
        row("wage with a decimal comma", "saatucreti_1", QStringLiteral("85,50"), "85.50000");
        row("wage with a decimal point", "saatucreti_1", QStringLiteral("85.50"), "85.50000");
        row("wage grouped", "saatucreti_1", QStringLiteral("1.234,5"), "1234.50000");
        row("wage as a number", "saatucreti_1", 12.75, "12.75000");
        // Emptying the wage stores NULL instead of zero.
        row("wage emptied", "saatucreti_1", QStringLiteral(""), "NULL");
        row("wage with letters", "saatucreti_1", QStringLiteral("abc12x,5.7"), "",
            "\"saatucreti_1\" alanına yazılan \"abc12x,5.7\" bir sayı değil. Sayıyı 85,50 biçiminde yazınız.");
        // 12345678 has eight integer digits, more than the column keeps, so it is refused with the
        // column's range.
        row("wage too large", "saatucreti_1", QStringLiteral("12345678"), "",
            "\"saatucreti_1\" -9999999,99999 ile 9999999,99999 arasında olmalıdır.");
        row("wage with more decimals than kept", "saatucreti_1", QStringLiteral("12,123456"), "",
            "\"saatucreti_1\" virgülden sonra en çok 5 basamak alır.");
        // durumkodu holds 0 to 255: 255 is stored and 256 is refused.
        row("one-byte code at its top", "durumkodu", QStringLiteral("255"), "255");
        row("one-byte code above it", "durumkodu", 256, "", "\"durumkodu\" 0 ile 255 arasında bir tam sayı olmalıdır.");
        row("whole number with a fraction", "durumkodu", QStringLiteral("3,5"), "",
            "\"durumkodu\" bir tam sayı olmalıdır.");
        // adi holds 20 characters: the 21-character name is refused, and the message counts the
        // characters.
        row("name of 20 characters", "adi", QStringLiteral("Abdurrahmanşerafetti"), "Abdurrahmanşerafetti");
        row("name of 21 characters", "adi", QStringLiteral("Abdurrahmanşerafettin"), "",
            "\"Adı\" en çok 20 karakter olabilir; yazılan 21 karakter.");
    }
    void valuesTheColumnCannotHoldAreRefused()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        addPerson(1, QStringLiteral("00001"));
        auto d = start();
        DataSet *kart = d->personeltable();
        // Only adi gets a label, so its message says "Adı" while the others name the column
        // itself.
        kart->setLabel(QStringLiteral("adi"), QStringLiteral("Adı"));
        kart->setData(kart->index(0, kart->fieldIndex(column)), value);
        // Cast to text, with NULL spelled out, so each result compares as a plain string.
        const QString sql
            = QStringLiteral("select ifnull(cast(%1 as char), 'NULL') from personel_kartlari").arg(column);
        // Read before the post, to show that a refusal leaves the stored value as it was.
        const QString before = s().select(sql).value(0, 0).toString();
        try {
            kart->post();
            // Reaching this point in a refused case means a value the column cannot hold was
            // stored.
            QVERIFY2(!stored.isEmpty(), "stored what the column cannot hold");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), refusal);
            QVERIFY(kart->hasPendingChanges());
            QCOMPARE(s().select(sql).value(0, 0).toString(), before);
            return;
        }
        QCOMPARE(s().select(sql).value(0, 0).toString(), stored);
    }

    void aRowWithNoValuesStillPosts()
    {
        auto d = start();
        // A new row with no values set must still insert and stay in the data set.
        d->gruptable()->append();
        d->gruptable()->post();
        QCOMPARE(s().select(QStringLiteral("select count(*) from grup")).value(0, 0).toInt(), 1);
        QCOMPARE(d->gruptable()->rowCount(), 1);
    }

    void statementsMayTakeAsLongAsTheServerNeeds()
    {
        // The program's connection sets no limit on an answer: a long report, a console
        // query or an upgrade step waiting on a lock keeps its connection.
        auto d = start();
        QVERIFY(d->isConnected());
        QVERIFY2(!d->baglanti().connectOptions().contains(QLatin1String("READ_TIMEOUT")),
                 qPrintable(d->baglanti().connectOptions()));
        QSqlQuery q(d->baglanti());
        QVERIFY2(q.exec(QStringLiteral("select sleep(3)")), qPrintable(q.lastError().text()));

        // A limit is the caller's choice (the panel's): a longer statement then loses
        // the connection.
        ConnectionParams limited = m_db->params();
        // One second is less than the three-second sleep; error 2013 is the MySQL client's
        // lost-connection error.
        limited.ioTimeout = 1;
        {
            QSqlQuery k(Database::open(limited, QStringLiteral("limited")));
            QVERIFY(!k.exec(QStringLiteral("select sleep(3)")));
            QCOMPARE(k.lastError().nativeErrorCode(), QStringLiteral("2013"));
        }
        Database::close(QStringLiteral("limited"));
    }

    void aFailedReadDoesNotBreakLaterReads()
    {
        auto d = start();
        // Dropping the table under the data set makes its refresh throw DbError.
        s().exec(QStringLiteral("drop table hareketler"));
        QVERIFY_THROWS_EXCEPTION(DbError, d->harekettable()->refresh());
        // After the table is recreated and filled, the same data set reads again normally; rows
        // come in id order, so the current row has kartno "2".
        s().exec(Schema::createBareMovementLogSql());
        s().exec(QStringLiteral("insert into hareketler (id, kartno) values (\"\", \"2\"), (\"\", \"1\")"));
        d->harekettable()->refresh();
        QCOMPARE(d->harekettable()->rowCount(), 2);
        QCOMPARE(d->harekettable()->currentValue(QStringLiteral("kartno")).toString(), QStringLiteral("2")); // by id
    }
};

QTEST_GUILESS_MAIN(TestDatalar)
#include "tst_datalar.moc"
