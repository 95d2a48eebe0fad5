/*
 * Exercises the movement log and its trimming, the entry/exit records, the door lookups and the
 * two SQL runners' failure handling against a shared test database. Each test starts from init,
 * which empties the database, the captured verdicts and Log.ini. The fixed clock pins "now", so
 * dates and log section names are predictable. Tests build a GecisOrtami through ortam, pass it to
 * GecisKayitlari, then read the tables back through the row and count helpers. Each data-driven
 * test reads its rows, by QFETCH, from the _data method of the same name.
 */
#include "clock.h"
#include "dataset.h"
#include "dberror.h"
#include "hareketgorunumu.h"
#include "inifile.h"
#include "kararkaydi.h"
#include "kayitlar.h"
#include "panelsorgu.h"
#include "sqlliteral.h"
#include "testdatabase.h"

#include <QtTest>

// The movement log with its trimming and verdict, the entry/exit records, the door
// lookups and the panel's failure log.
class TestKayitlar : public QObject
{
    Q_OBJECT
private:
    // Created once in initTestCase and shared by every test; init clears its contents instead of
    // recreating it.
    std::unique_ptr<TestDatabase> m_db;
    // Pinned to 2009-06-05 14:05:09, so the panel's log section is named "2009-06-05 14:05:09";
    // panelLogsFailures moves it a second forward and then back.
    FixedClock m_clock{QDateTime(QDate(2009, 6, 5), QTime(14, 5, 9))};
    // Receives the verdicts that GecisKayitlari reports through o.alici; init empties it so each
    // test counts only its own.
    KararKaydi m_alici;

    SqlSession &s() { return m_db->session(); }
    // The view defaults to null for tests that do not check a movement view.
    GecisOrtami ortam(ProgramForm form, HareketGorunumu *view = nullptr)
    {
        GecisOrtami o{m_db->session(), m_clock};
        o.form = form;
        o.alici = &m_alici;
        o.hareketler = view;
        return o;
    }
    QVariantList row(const QString &sql)
    {
        const SqlRows r = s().select(sql);
        // Returns an empty list unless the query yields exactly one row, so a comparison against
        // expected values fails on zero or several rows instead of checking only the first.
        if (r.size() != 1)
            return {};
        QVariantList out;
        // Copies every column of that single row in select order, ready to compare with a
        // QVariantList.
        for (int i = 0; i < r.columns().size(); ++i)
            out << r.value(0, i);
        return out;
    }
    int count(const QString &table)
    {
        // The table name is spliced in unquoted, so this is only for the fixed names used here.
        return s().select(QStringLiteral("select count(*) from %1").arg(table)).value(0, 0).toInt();
    }
    // Inserts all rows in one statement with cards k0, k1, … and date 2009-06-05; the trimming
    // test's id arithmetic relies on ids counting from 1 after init's clear.
    void fillMovementLog(int rows)
    {
        QStringList values;
        for (int i = 0; i < rows; ++i)
            values
                << QStringLiteral("(%1, %2)").arg(sql::quote(QStringLiteral("k%1").arg(i)), sql::quote("2009-06-05"));
        // Skipped for zero rows, since "values " followed by nothing is not a valid statement.
        if (!values.isEmpty())
            s().exec(QStringLiteral("insert into hareketler (kartno, tarih) values ") + values.join(QLatin1Char(',')));
    }
    void addPerson(const QString &kartno, const QString &adi, const QString &soyadi)
    {
        s().exec(QStringLiteral("insert into personel_kartlari (kartno, adi, soyadi) values (%1, %2, %3)")
                     .arg(sql::quote(kartno), sql::quote(adi), sql::quote(soyadi)));
    }

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    void init()
    {
        // Order matters only in that all three resets run before the test body, so no test sees
        // another's rows, verdicts or log sections.
        m_db->clear();
        m_alici.kararlar.clear();
        // Tests that check Log.ink is absent, or read its first section, depend on this removal.
        QFile::remove(m_db->folder() + QStringLiteral("Log.ini"));
    }

    // The log is trimmed once the refreshed view holds more than the limit: the pass
    // that brings it to 501 rows leaves 401, the oldest gone. A counted view is counted
    // with the writes; the count must still see the row just written.
    void trimming_data()
    {
        QTest::addColumn<bool>("dataSet");
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("counted, 499 to 500") << false << false << 499 << 500;
        QTest::newRow("counted, 500 to 501 leaves 401") << false << false << 500 << 401;
        QTest::newRow("counted with a record, 499 to 500") << false << true << 499 << 500;
        QTest::newRow("counted with a record, 500 to 501 leaves 401") << false << true << 500 << 401;
        QTest::newRow("live view, 499 to 500") << true << false << 499 << 500;
        QTest::newRow("live view, 500 to 501 leaves 401") << true << false << 500 << 401;
        QTest::newRow("live view with a record, 500 to 501 leaves 401") << true << true << 500 << 401;
    }
    void trimming()
    {
        QFETCH(bool, dataSet);
        QFETCH(bool, withRecord);
        QFETCH(int, before);
        QFETCH(int, after);
        fillMovementLog(before);
        // The data set is sorted by id and opened before the write, so the live view must pick up
        // both the new row and the trimming that follows.
        DataSet harekettable(QStringLiteral("hareketler"), m_db->db());
        harekettable.setSortColumn(QStringLiteral("id"));
        harekettable.open();
        DataSetHareketGorunumu live(harekettable);
        SqlHareketGorunumu counted(s());
        // Picks the live view or the counted view, so the same checks run against either
        // implementation.
        HareketGorunumu *view = dataSet ? static_cast<HareketGorunumu *>(&live) : &counted;
        const GecisOrtami o = ortam(ProgramForm::Yonetim, view);
        // The record path writes the movement and the entry/exit record together; the trimming
        // must behave the same as for a bare movement.
        if (withRecord) {
            GirisCikisKaydi k;
            k.kartno = QStringLiteral("00001");
            k.tarih = QDate(2009, 6, 5);
            GecisKayitlari(o).HareketVeKayitYaz({}, 1, 1, 1, 7, 1, QTime(14, 5, 9), QDate(2009, 6, 5),
                                                QStringLiteral("00001"), k);
            QCOMPARE(count(QStringLiteral("personel_giriscikis")), 1);
        } else {
            GecisKayitlari(o).HareketYaz(1, 1, 1, 7, 1, QTime(14, 5, 9), QDate(2009, 6, 5), QStringLiteral("00001"));
        }
        // Exactly one verdict is reported per write, whether or not the log was trimmed.
        QCOMPARE(m_alici.kararlar.size(), 1);
        QCOMPARE(count(QStringLiteral("hareketler")), after);
        // The view must agree with the table after trimming, not still hold the removed rows.
        QCOMPARE(view->rowCount(), after);
        const int oldest = s().select(QStringLiteral("select min(id) from hareketler")).value(0, 0).toInt();
        // Example: before 500, after 401 gives 501 rows with ids 1 to 501, 100 removed, oldest
        // 500+1-401+1 = 101; before 499, after 500 gives 499+1-500+1 = 1, nothing removed.
        QCOMPARE(oldest, before + 1 - after + 1);
    }

    // The movement row as both programs write it, and the verdict in each one's form.
    void movementRow_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("kartno");
        QTest::addColumn<int>("kapi");
        QTest::addColumn<QString>("isim");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("storedKapi");
        // The 16-character card is stored cut to 15 characters, while the returned name is still
        // found from the full card.
        QTest::newRow("management, known card of 16 characters")
            << int(ProgramForm::Yonetim) << "1234567890ABCDEF" << 3 << "Çağrı Işık"
            << "1234567890ABCDE" << 3;
        // An unknown card returns "Tanımsız Kart" and the door -1 is stored as 0.
        QTest::newRow("management, unknown card, no door")
            << int(ProgramForm::Yonetim) << "00042" << -1 << "Tanımsız Kart"
            << "00042" << 0;
        QTest::newRow("panel, known card") << int(ProgramForm::Panel) << "00007" << 2 << "Ali Kaya"
                                           << "00007" << 2;
        // Quotes and a backslash must reach the table unchanged, which needs proper quoting in the
        // generated statement.
        QTest::newRow("panel, card with quotes and backslash")
            << int(ProgramForm::Panel) << "a\"b'c\\d" << 1 << "Tanımsız Kart"
            << "a\"b'c\\d" << 1;
    }
    void movementRow()
    {
        QFETCH(int, form);
        QFETCH(QString, kartno);
        QFETCH(int, kapi);
        QFETCH(QString, isim);
        QFETCH(QString, stored);
        QFETCH(int, storedKapi);
        addPerson(QStringLiteral("1234567890ABCDEF"), QStringLiteral("Çağrı"), QStringLiteral("Işık"));
        addPerson(QStringLiteral("00007"), QStringLiteral("Ali"), QStringLiteral("Kaya"));
        const GecisOrtami o = ortam(ProgramForm(form));
        QCOMPARE(GecisKayitlari(o).HareketYaz(5, 2, 2, 11, kapi, QTime(14, 5, 9), QDate(2009, 6, 5), kartno), isim);
        // The time column is compared as the string "14:05:09" while the date compares as a QDate.
        QCOMPARE(row(QStringLiteral("select kartno, isim, tarih, saat, cihaz, kapi, gecisdurum, durummesaj from "
                                    "hareketler")),
                 (QVariantList{stored, isim, QDate(2009, 6, 5), "14:05:09", 5, storedKapi, 2, 11}));
        QCOMPARE(m_alici.kararlar.size(), 1);
        const KararKaydi::Karar k = m_alici.kararlar.first();
        QCOMPARE(k.cihazno, 5);
        // The management verdict carries only gecisdurum; the panel verdict carries izin, the name
        // and the card as passed in.
        if (ProgramForm(form) == ProgramForm::Yonetim) {
            QCOMPARE(k.gecisdurum, 2);
        } else {
            QCOMPARE(k.izin, 2);
            QCOMPARE(k.isim, isim);
            QCOMPARE(k.kartno, kartno);
        }
    }

    // Times cut to whole minutes, "none" stored as the columns' zero values, the card
    // cut to 15 characters, the door -1 stored as 0.
    void entryExitRecord_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("management") << int(ProgramForm::Yonetim);
        QTest::newRow("panel") << int(ProgramForm::Panel);
    }
    void entryExitRecord()
    {
        QFETCH(int, form);
        // Both forms must write identical rows for the same two records.
        const GecisOrtami o = ortam(ProgramForm(form));
        GirisCikisKaydi k;
        k.personelId = 12;
        k.kartno = QStringLiteral("1234567890ABCDEF");
        k.kapi = 4;
        k.girisIzin = 1;
        k.mesaj = 7;
        k.girisSaat = QTime(14, 5, 9);
        k.tarih = QDate(2009, 6, 5);
        // Entry at 14:05:09 is stored as 14:05:00, the missing exit as 00:00:00, and the cihaz
        // field, never set, as 0.
        GecisKayitlari(o).GirisCikisYaz(k);
        // Only exit data is set here: no person, no entry time and no door, each expected to come
        // out as the column's zero value.
        GirisCikisKaydi none;
        none.kartno = QStringLiteral("9");
        none.cikisSaat = QTime(9, 1, 59);
        none.cikisvarmi = 1;
        none.ellegiris = 1;
        none.ellecikis = 1;
        none.mesaj = 6;
        none.tarih = QDate(2009, 6, 5);
        GecisKayitlari(o).GirisCikisYaz(none);
        const QString columns = QStringLiteral("select personel_id, kartno, tarih, giris_saat, cikis_saat, giris_izin, "
                                               "cihaz, kapi, cikisvarmi, ellegiris, ellecikis, mesaj from "
                                               "personel_giriscikis where id=%1");
        // Ids 1 and 2 assume init's clear restarts the id counter.
        QCOMPARE(row(columns.arg(1)),
                 (QVariantList{12, "1234567890ABCDE", QDate(2009, 6, 5), "14:05:00", "00:00:00", 1, 0, 4, 0, 0, 0, 7}));
        QCOMPARE(row(columns.arg(2)),
                 (QVariantList{0, "9", QDate(2009, 6, 5), "00:00:00", "09:01:00", 0, 0, 0, 1, 1, 1, 6}));
    }

    void kapiBul_data()
    {
        QTest::addColumn<int>("cihazno");
        QTest::addColumn<int>("yon");
        QTest::addColumn<int>("kapi");
        QTest::newRow("entry terminal") << 1 << 1 << 1;
        QTest::newRow("exit terminal") << 2 << 2 << 1;
        // Device 3 is the entry of door 2 and also the exit of door 3; the lookup is expected to
        // report the entry of door 2.
        QTest::newRow("entry of one door, exit of another") << 3 << 1 << 2;
        QTest::newRow("exit of door 2") << 4 << 2 << 2;
        // A device found in no door gives direction 0 and door -1.
        QTest::newRow("no door") << 9 << 0 << -1;
    }
    void kapiBul()
    {
        QFETCH(int, cihazno);
        QFETCH(int, yon);
        QFETCH(int, kapi);
        s().exec(QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values "
                                "(1, 'A', 1, 2), (2, 'B', 3, 4), (3, 'C', 5, 3)"));
        const GecisOrtami o = ortam(ProgramForm::Yonetim);
        const KapiBilgisi k = GecisKayitlari(o).KapiBul(cihazno);
        QCOMPARE(k.yon, yon);
        QCOMPARE(k.kapi, kapi);
    }

    // Somebody is inside when the door's newest allowed entry of the day is open.
    void kapiDolu_data()
    {
        QTest::addColumn<QString>("rows"); // (kapi, giris_izin, cikisvarmi, tarih) in order of id
        QTest::addColumn<bool>("dolu");
        // An empty string inserts no rows, since the insert is skipped when rows is empty.
        QTest::newRow("no entry today") << "" << false;
        QTest::newRow("newest open") << "(1,1,1,'2009-06-05'),(1,1,0,'2009-06-05')" << true;
        QTest::newRow("newest closed") << "(1,1,0,'2009-06-05'),(1,1,1,'2009-06-05')" << false;
        // The newer refused entry is ignored, so the older allowed entry, still open, decides.
        QTest::newRow("refused entries do not count") << "(1,1,0,'2009-06-05'),(1,0,0,'2009-06-05')" << true;
        QTest::newRow("other door open") << "(2,1,0,'2009-06-05')" << false;
        // Only entries dated the asked-for day count.
        QTest::newRow("yesterday open") << "(1,1,0,'2009-06-04')" << false;
    }
    void kapiDolu()
    {
        QFETCH(QString, rows);
        QFETCH(bool, dolu);
        s().exec(QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values "
                                "(1, 'A', 1, 2), (2, 'B', 3, 4)"));
        if (!rows.isEmpty())
            s().exec(QStringLiteral("insert into personel_giriscikis (kapi, giris_izin, cikisvarmi, tarih) values ")
                     + rows);
        // Both forms must give the same answer for the same rows.
        for (ProgramForm form : {ProgramForm::Yonetim, ProgramForm::Panel}) {
            const GecisOrtami o = ortam(form);
            QCOMPARE(GecisKayitlari(o).KapiDolu(1, QDate(2009, 6, 5)), dolu);
        }
    }

    // The panel's runner logs a failed statement to "Log.ini" and goes on; the
    // result of a failed SELECT raises the error at its first use.
    void panelLogsFailures()
    {
        // Uses the same connection as the management session and the shared clock, which names the
        // log section.
        PanelSqlSession panel(m_db->db(), m_clock);
        const QString bad = QStringLiteral("select * from yok_boyle_tablo");
        const SqlRows r = panel.select(bad);
        QVERIFY(r.failed());
        QCOMPARE(r.errorNumber(), 1146);
        // A failed result raises nothing on creation; the DbError comes at its first use, here
        // size().
        QVERIFY_THROWS_EXCEPTION(DbError, r.size());

        IniFile log(m_db->folder() + QStringLiteral("Log.ini"));
        // The section is the clock's timestamp; the keys hold the statement text and the error
        // number.
        QCOMPARE(log.value(QStringLiteral("2009-06-05 14:05:09"), QStringLiteral("Sql_Text")), bad);
        QCOMPARE(log.value(QStringLiteral("2009-06-05 14:05:09"), QStringLiteral("HataKodu")), QStringLiteral("1146"));

        // A failed insert in the same second replaces the values; the runner goes on.
        const QString insert = QStringLiteral("insert into yok_boyle_tablo values (1)");
        panel.exec(insert);
        // The runner keeps working after the failed insert, so this insert lands and grup holds
        // one row.
        panel.exec(QStringLiteral("insert into grup (aciklama) values ('sonra')"));
        QCOMPARE(count(QStringLiteral("grup")), 1);
        // Reopened so the comparison reads what the runner has written to the file since the first
        // open.
        log = IniFile(m_db->folder() + QStringLiteral("Log.ini"));
        QCOMPARE(log.value(QStringLiteral("2009-06-05 14:05:09"), QStringLiteral("Sql_Text")), insert);

        // Another second, another section; the first one stays.
        m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(14, 5, 10)));
        // The newline inside the statement is expected in the log as a single space.
        panel.exec(QStringLiteral("update yok_boyle_tablo\nset a=1"));
        // Restored so the clock matches the other tests' expected timestamp.
        m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(14, 5, 9)));
        log = IniFile(m_db->folder() + QStringLiteral("Log.ini"));
        QCOMPARE(log.value(QStringLiteral("2009-06-05 14:05:10"), QStringLiteral("Sql_Text")),
                 QStringLiteral("update yok_boyle_tablo set a=1"));
        // The earlier second's section survives the new one.
        QCOMPARE(log.value(QStringLiteral("2009-06-05 14:05:09"), QStringLiteral("HataKodu")), QStringLiteral("1146"));
    }

    // Statements sent in one round trip run as they would one by one: the management
    // program's runner stops at the first failure and names it; the panel's logs it
    // and runs the rest.
    void statementsInOneRoundTrip()
    {
        // The first statement has a semicolon inside a quoted value, which must not split it into
        // two statements.
        const QStringList statements = {QStringLiteral("insert into grup (aciklama) values ('bir; iki')"),
                                        QStringLiteral("insert into yok_boyle_tablo values (1)"),
                                        QStringLiteral("insert into grup (aciklama) values ('üç')")};
        try {
            // The management runner stops at the second statement: the first insert stays, the
            // third never runs, and no log is written.
            s().execAll(statements);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), 1146);
            QCOMPARE(e.sql(), statements.at(1));
        }
        QCOMPARE(count(QStringLiteral("grup")), 1);
        QVERIFY(!QFile::exists(m_db->folder() + QStringLiteral("Log.ini")));

        PanelSqlSession panel(m_db->db(), m_clock);
        // The panel runner runs all three: one more grup row before and one after the logged
        // failure, three in all.
        panel.execAll(statements);
        QCOMPARE(count(QStringLiteral("grup")), 3);
        const IniFile log(m_db->folder() + QStringLiteral("Log.ini"));
        QCOMPARE(log.value(QStringLiteral("2009-06-05 14:05:09"), QStringLiteral("Sql_Text")), statements.at(1));

        // Both deletes run in order and leave grup empty, showing a successful batch completes
        // fully.
        s().execAll({QStringLiteral("delete from grup where aciklama='üç'"), QStringLiteral("delete from grup")});
        QCOMPARE(count(QStringLiteral("grup")), 0);
    }

    // The management program's runner lets the failure travel to its caller.
    void managementThrows()
    {
        // The failure surfaces as a DbError from the call itself, and nothing goes to Log.ini.
        QVERIFY_THROWS_EXCEPTION(DbError, s().select(QStringLiteral("select * from yok_boyle_tablo")));
        QVERIFY(!QFile::exists(m_db->folder() + QStringLiteral("Log.ini")));
    }
};

// Runs the suite without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestKayitlar)
#include "tst_kayitlar.moc"
