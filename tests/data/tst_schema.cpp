/*
 * Checks Schema against a database that starts with no tables. It covers making every listed table
 * once with its engine and collation, the stored version, archive tables that match their live
 * tables, the named keys, card number widths and the bare movement log. No init clears the data,
 * and QtTest runs slots in the order they are declared. So later cases rely on the tables from
 * createsEveryTableOnce, and the last case drops and remakes hareketler.
 */
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "testdatabase.h"

#include <QtTest>

class TestSchema : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

    // Gives each column as 'name type default' in table order. Two tables compare equal only when
    // names, types, defaults and their order all agree.
    QStringList columns(const QString &table)
    {
        const SqlRows r = m_db->session().select(
            QStringLiteral("select column_name, column_type, column_default from information_schema.columns where "
                           "table_schema=%1 and table_name=%2 order by ordinal_position")
                .arg(sql::quote(m_db->name()), sql::quote(table)));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString() + QLatin1Char(' ') + r.value(i, 1).toString() + QLatin1Char(' ')
                       + r.value(i, 2).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(false); }

    void createsEveryTableOnce()
    {
        SqlSession &s = m_db->session();
        // The database starts with no tables. create reports true when it made them and false on a
        // second run over them.
        QVERIFY(!Schema::hasAnyTable(s));
        QVERIFY(Schema::create(s));
        const SqlRows t = s.select(QStringLiteral("select table_name, engine, table_collation from "
                                                  "information_schema.tables where table_schema=%1")
                                       .arg(sql::quote(m_db->name())));
        // The count must equal the list and every name must be in it, so neither an extra table
        // nor a missing one passes.
        QCOMPARE(t.size(), Schema::tables().size());
        for (int i = 0; i < t.size(); ++i) {
            QVERIFY(Schema::tables().contains(t.value(i, 0).toString()));
            QCOMPARE(t.value(i, 1).toString(), QStringLiteral("InnoDB"));
            QCOMPARE(t.value(i, 2).toString(), QStringLiteral("utf8mb4_turkish_ci"));
        }
        const SqlRows v = s.select(QStringLiteral("select v1, v2, v3, v4 from version where id=1"));
        QCOMPARE(v.size(), 1);
        // Row 1 of version holds the four parts in separate columns. They are joined as integers
        // to compare with the dotted text.
        QCOMPARE(QStringLiteral("%1.%2.%3.%4")
                     .arg(v.value(0, 0).toInt())
                     .arg(v.value(0, 1).toInt())
                     .arg(v.value(0, 2).toInt())
                     .arg(v.value(0, 3).toInt()),
                 QStringLiteral("5.2.0.11"));
        // A second run changes nothing.
        s.exec(QStringLiteral("insert into grup (id, aciklama) values (\"\", \"A\")"));
        // The row inserted before this second run must survive it, which shows create does not
        // drop and remake tables that already exist.
        QVERIFY(!Schema::create(s));
        QCOMPARE(s.select(QStringLiteral("select count(*) from grup")).value(0, 0).toInt(), 1);
    }

    void archivesMatchTheirLiveTables()
    {
        // mid(8) removes the 'silinen_' prefix, so each archive is compared with its live table.
        for (const QString &archive : Schema::archiveTables())
            QCOMPARE(columns(archive), columns(archive.mid(8)));
    }

    void keysOfTheUpgradeArePresent_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("keyColumns");
        QTest::newRow("cihazlar") << "cihazlar" << "cihazno" << "cihazno";
        QTest::newRow("gun_detay gun_id") << "gun_detay" << "gun_id" << "gun_id,basla,bitis";
        QTest::newRow("gun_detay tip") << "gun_detay" << "tip" << "tip,gun_id,bitis,sure";
        QTest::newRow("hareketler kartno") << "hareketler" << "kartno" << "kartno,tarih,saat";
        QTest::newRow("hareketler tarih") << "hareketler" << "tarih" << "tarih,saat";
        QTest::newRow("hesapsonuc") << "hesapsonuc" << "personel_id" << "personel_id,tarih,giris_saat";
        QTest::newRow("mola") << "mola" << "gun_id" << "gun_id,basla";
        QTest::newRow("ozel_plan") << "ozel_plan" << "personel_id" << "personel_id,tarih,basla";
        QTest::newRow("giriscikis personel_id") << "personel_giriscikis" << "personel_id" << "personel_id,tarih,giris_saat";
        QTest::newRow("giriscikis tarih") << "personel_giriscikis" << "tarih" << "tarih,giris_saat";
        QTest::newRow("plan grup_id") << "plan" << "grup_id" << "grup_id,tarih,gun_id";
        QTest::newRow("plan tarih") << "plan" << "tarih" << "tarih,grup_id";
        QTest::newRow("kartno unique") << "personel_kartlari" << "kartno" << "kartno";
        QTest::newRow("group history") << "personel_grup_gecmisi" << "personel_id" << "personel_id,tarih";
    }

    void keysOfTheUpgradeArePresent()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, keyColumns);
        // group_concat in seq_in_index order gives a key's columns as 'a,b,c'. A key that is
        // missing gives a null, which reads as an empty string and fails the row.
        const SqlRows r = m_db->session().select(
            QStringLiteral("select group_concat(column_name order by seq_in_index) from information_schema.statistics "
                           "where table_schema=%1 and table_name=%2 and index_name=%3")
                .arg(sql::quote(m_db->name()), sql::quote(table), sql::quote(key)));
        QCOMPARE(r.value(0, 0).toString(), keyColumns);
    }

    void cardNumbersAreCutToTheirColumns()
    {
        SqlSession &s = m_db->session();
        // A sixteen-character card number. personel_kartlari keeps all 16 characters, while
        // hareketler and personel_giriscikis keep the first 15.
        const QString card = QStringLiteral("1234567890ABCDEF");
        s.exec(QStringLiteral("insert into personel_kartlari (id, kartno) values (\"\", %1)").arg(sql::quote(card)));
        s.exec(QStringLiteral("insert into hareketler (id, kartno) values (\"\", %1)").arg(sql::quote(card)));
        s.exec(QStringLiteral("insert into personel_giriscikis (id, kartno, giris_saat) values (\"\", %1, \"\")")
                   .arg(sql::quote(card)));
        QCOMPARE(s.select(QStringLiteral("select kartno from personel_kartlari")).value(0, 0).toString(), card);
        QCOMPARE(s.select(QStringLiteral("select kartno from hareketler")).value(0, 0).toString(), card.left(15));
        const SqlRows g = s.select(QStringLiteral("select kartno, giris_saat, personel_id from personel_giriscikis"));
        QCOMPARE(g.value(0, 0).toString(), card.left(15));
        // The empty text sent for the time is stored as the zero time.
        QCOMPARE(g.value(0, 1).toString(), QStringLiteral("00:00:00")); // an empty text stores the zero value
        // personel_id was not given, so its default of 0 comes back.
        QCOMPARE(g.value(0, 2).toInt(), 0);
    }

    void bareMovementLogHasThePrimaryKeyOnly()
    {
        SqlSession &s = m_db->session();
        // Dropping the table first lets createBareMovementLogSql run as a plain create.
        s.exec(QStringLiteral("drop table hareketler"));
        s.exec(Schema::createBareMovementLogSql());
        const SqlRows r = s.select(QStringLiteral("show index from hareketler"));
        // A single row from show index means the table has only its one-column primary key.
        QCOMPARE(r.size(), 1);
        const SqlRows e = s.select(QStringLiteral("select engine from information_schema.tables where table_schema=%1 "
                                                  "and table_name='hareketler'")
                                       .arg(sql::quote(m_db->name())));
        // This table uses MyISAM, not the InnoDB that createsEveryTableOnce requires of the full
        // schema.
        QCOMPARE(e.value(0, 0).toString(), QStringLiteral("MyISAM"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
