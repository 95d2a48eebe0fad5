/*
 * Tests PersonelArsivi's three moves on a card and its entry/exit records, permissions and
 * results. arsivle moves them from the live tables to the "silinen_" tables, geriAl moves them
 * back, and tamamenSil deletes them from the archive. Rows are built and read with PersonelFixture
 * helpers, and each data-driven test runs on InnoDB, MyISAM and a mixed setup chosen through
 * motorSec. A refused move must throw PersonelArsivHatasi with degismedi() true and leave the
 * icerik snapshot unchanged. A move that a trigger stops half-way must throw with degismedi()
 * false and lose no row, so that running a move again completes it.
 */
#include "personelarsivi.h"
#include "personelfixture.h"
#include "testdatabase.h"

#include <QScopeGuard>
#include <QtTest>

using namespace PersonelFixture;

// Archive, restore and permanent delete of a card with its records.
class TestPersonelArsivi : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;
    // The engine applied last. It starts empty, so the first motorSec call always applies its
    // engine.
    QString m_motor;
    SqlSession &s() { return m_db.session(); }

    void motorSec(const QString &motor)
    {
        // The tables are converted only when the row's engine differs from the previous row's.
        if (motor != m_motor)
            PersonelFixture::motor(s(), motor);
        m_motor = motor;
    }

    // Person 7 with five entry/exit records, one permission and three results; person
    // 8's rows must never move.
    void kisiler()
    {
        kart(s(), 7, QStringLiteral("0007"));
        // Person 7's ids start at 100: entry/exit records 100 to 104, permission 100 and results
        // 100 to 102, which are the lists the tests expect. Person 8's ids start at 200, so the
        // two sets never overlap.
        kayitlar(s(), 7, 100, 5, 1, 3);
        kart(s(), 8, QStringLiteral("0008"), QStringLiteral("Ali"), QStringLiteral("Kaya"));
        kayitlar(s(), 8, 200, 2, 1, 1);
    }

    // Data columns for the tests that vary only the engine.
    static void motorlar()
    {
        QTest::addColumn<QString>("motor");
        for (const char *m : {"InnoDB", "MyISAM", "mixed"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }

private Q_SLOTS:
    void init() { m_db.clear(); }

    void gidisDonus_data() { motorlar(); }
    void gidisDonus()
    {
        QFETCH(QString, motor);
        motorSec(motor);
        kisiler();
        const QStringList giriscikis{"100", "101", "102", "103", "104"};
        const QStringList izin{"100"};
        const QStringList sonuc{"100", "101", "102"};
        // Checks person 7's ids in the four tables under one prefix: an empty prefix for the live
        // tables, "silinen_" for the archive.
        auto yerinde = [this](const QString &onek, const QStringList &kart, const QStringList &g, const QStringList &i,
                              const QStringList &h) {
            QCOMPARE(idler(s(), onek + QStringLiteral("personel_kartlari"), 7), kart);
            QCOMPARE(idler(s(), onek + QStringLiteral("personel_giriscikis"), 7), g);
            QCOMPARE(idler(s(), onek + QStringLiteral("ozel_plan"), 7), i);
            QCOMPARE(idler(s(), onek + QStringLiteral("hesapsonuc"), 7), h);
        };
        const QString canli;
        const QString arsiv = QStringLiteral("silinen_");
        // A snapshot of person 8's ids in each table of kTablolar, one "table:ids" line per table,
        // compared before and after all moves.
        auto digeri = [this] {
            QStringList out;
            for (const QString &t : kTablolar)
                out << t + QLatin1Char(':') + idler(s(), t, 8).join(QLatin1Char(','));
            return out;
        };
        const QStringList digeriOnce = digeri();

        // Two round trips show that a restored card archives again with the same counts and the
        // same ids.
        for (int tur = 0; tur < 2; ++tur) {
            // Tasinan reports the card number and the rows moved per table: 5 entry/exit records,
            // 1 permission and 3 results, as kisiler made them.
            PersonelArsivi::Tasinan t = PersonelArsivi::arsivle(s(), 7);
            QCOMPARE(t.kartno, QStringLiteral("0007"));
            QCOMPARE(t.giriscikis, 5);
            QCOMPARE(t.ozelPlan, 1);
            QCOMPARE(t.hesapsonuc, 3);
            yerinde(canli, {}, {}, {}, {});
            yerinde(arsiv, {"7"}, giriscikis, izin, sonuc);

            t = PersonelArsivi::geriAl(s(), 7);
            QCOMPARE(t.giriscikis, 5);
            yerinde(canli, {"7"}, giriscikis, izin, sonuc);
            yerinde(arsiv, {}, {}, {}, {});
        }
        // tamamenSil works on an archived card, so the card is archived first; afterwards person 7
        // is in neither set of tables.
        PersonelArsivi::arsivle(s(), 7);
        const PersonelArsivi::Tasinan t = PersonelArsivi::tamamenSil(s(), 7);
        QCOMPARE(t.hesapsonuc, 3);
        yerinde(canli, {}, {}, {}, {});
        yerinde(arsiv, {}, {}, {}, {});
        // The other person's rows were never touched.
        QCOMPARE(digeri(), digeriOnce);
    }

    // What the server refuses leaves every table as it was, on tables that roll back
    // and on tables that do not, wherever in the move the refusal comes.
    void reddedilir_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QString>("hazirlik");
        QTest::addColumn<QString>("sebep");
        // Each case gives the move to run, SQL that sets up the conflict, and text the error's
        // sebep must contain. Moves ending in "9" name a card id that exists nowhere.
        const struct
        {
            const char *ad, *islem, *hazirlik, *sebep;
        } durumlar[] = {
            {"second card with an archived number", "arsivle",
             "insert into silinen_personel_kartlari (id, kartno) values (50, '0007')", "'0007' for key 'kartno'"},
            {"archive already holds a result id (fourth statement)", "arsivle",
             "insert into silinen_hesapsonuc (id, personel_id) values (102, 50)", "'102' for key 'PRIMARY'"},
            {"live card took the number", "geriAl", "insert into personel_kartlari (id, kartno) values (60, '0007')",
             "'0007' for key 'kartno'"},
            {"live card took the id", "geriAl", "insert into personel_kartlari (id, kartno) values (7, '0099')",
             "'7' for key 'PRIMARY'"},
            {"live permission took an id (third statement)", "geriAl",
             "insert into ozel_plan (id, personel_id) values (100, 60)", "'100' for key 'PRIMARY'"},
            {"no such live card", "arsivle9", "", "holds no card with id 9"},
            {"no such archived card", "geriAl9", "", "holds no card with id 9"},
            {"purge of no archived card", "tamamenSil9", "", "holds no card with id 9"},
        };
        // Every case runs on every engine, named "engine, case".
        for (const char *m : {"InnoDB", "MyISAM", "mixed"}) {
            for (const auto &d : durumlar)
                QTest::addRow("%s, %s", m, d.ad) << QString::fromLatin1(m) << QString::fromLatin1(d.islem)
                                                 << QString::fromLatin1(d.hazirlik) << QString::fromLatin1(d.sebep);
        }
    }
    void reddedilir()
    {
        QFETCH(QString, motor);
        QFETCH(QString, islem);
        QFETCH(QString, hazirlik);
        QFETCH(QString, sebep);
        motorSec(motor);
        kisiler();
        // Only the exact "geriAl" archives card 7 first; "geriAl9" looks for card 9, which is
        // neither live nor archived.
        if (islem == QLatin1String("geriAl"))
            PersonelArsivi::arsivle(s(), 7);
        if (!hazirlik.isEmpty())
            s().exec(hazirlik);
        // The snapshot is taken after the setup, so the comparison after the refusal covers only
        // the move itself.
        const QString once = icerik(s());
        try {
            // A trailing '9' selects id 9, which no card has; otherwise the move runs on card 7.
            if (islem.startsWith(QLatin1String("arsivle")))
                PersonelArsivi::arsivle(s(), islem.endsWith(u'9') ? 9 : 7);
            else if (islem.startsWith(QLatin1String("geriAl")))
                PersonelArsivi::geriAl(s(), islem.endsWith(u'9') ? 9 : 7);
            else
                PersonelArsivi::tamamenSil(s(), 9);
            QFAIL("the move was not refused");
        } catch (const PersonelArsivHatasi &e) {
            QVERIFY2(e.sebep().contains(sebep), qPrintable(e.sebep()));
            // A refusal must report that nothing changed, both through degismedi and in the text
            // of what().
            QVERIFY(e.degismedi());
            QVERIFY(QString::fromStdString(e.what()).endsWith(QStringLiteral("hiçbir kayıt değiştirilmedi.")));
        }
        QCOMPARE(icerik(s()), once);
        // Nothing stays locked or open: the next move goes through.
        s().exec(QStringLiteral("insert into personel_kartlari (id, kartno) values (30, '0030')"));
        PersonelArsivi::arsivle(s(), 30);
    }

    // On tables that do not roll back, a move that a failing statement stops half-way
    // loses no row, leaves the card where it was, and completes when it is run again
    // (or when the opposite move is run), whatever step failed. The step fails for
    // real: a trigger refuses one row, as a full disk or a crashed table would.
    void yenidenCalistirilir_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("islem");
        // A trigger head that ends in " then" carries a row condition and is closed with "end if";
        // the other heads apply to every row.
        QTest::addColumn<QString>("tetik");
        QTest::addColumn<QString>("yeniden");
        const struct
        {
            const char *ad, *islem, *tetik, *yeniden;
        } durumlar[] = {
            {"archive: the card's own delete", "arsivle", "before delete on personel_kartlari", "arsivle"},
            {"archive: the card's own delete, then restore", "arsivle", "before delete on personel_kartlari", "geriAl"},
            {"archive: copying the third entry/exit record", "arsivle",
             "before insert on silinen_personel_giriscikis for each row if new.id=102 then", "arsivle"},
            {"archive: deleting the fourth entry/exit record", "arsivle",
             "before delete on personel_giriscikis for each row if old.id=103 then", "arsivle"},
            {"restore: copying the second result", "geriAl",
             "before insert on hesapsonuc for each row if new.id=101 then", "geriAl"},
            {"restore: deleting the second archived record", "geriAl",
             "before delete on silinen_personel_giriscikis for each row if old.id=101 then", "geriAl"},
            {"restore: the archived card's own delete", "geriAl", "before delete on silinen_personel_kartlari",
             "geriAl"},
            {"restore: the archived card's own delete, then archive", "geriAl",
             "before delete on silinen_personel_kartlari", "arsivle"},
        };
        // Only MyISAM and mixed are listed, since these are the setups where tables do not roll
        // back.
        for (const char *m : {"MyISAM", "mixed"}) {
            for (const auto &d : durumlar)
                QTest::addRow("%s, %s", m, d.ad) << QString::fromLatin1(m) << QString::fromLatin1(d.islem)
                                                 << QString::fromLatin1(d.tetik) << QString::fromLatin1(d.yeniden);
        }
    }
    void yenidenCalistirilir()
    {
        QFETCH(QString, motor);
        QFETCH(QString, islem);
        QFETCH(QString, tetik);
        QFETCH(QString, yeniden);
        motorSec(motor);
        kisiler();
        const auto calistir = [this](const QString &ne) {
            return ne == QLatin1String("arsivle") ? PersonelArsivi::arsivle(s(), 7) : PersonelArsivi::geriAl(s(), 7);
        };
        if (islem == QLatin1String("geriAl"))
            PersonelArsivi::arsivle(s(), 7);
        const QString hata = QStringLiteral("signal sqlstate '45000' set message_text='disk dolu'");
        // For a conditional head, the trigger reads "before insert on hesapsonuc for each row if
        // new.id=101 then signal ...; end if". Otherwise it reads "before delete on
        // personel_kartlari for each row signal ...".
        s().execAffected(QStringLiteral("create trigger ariza ") + tetik
                         + (tetik.endsWith(QLatin1String(" then"))
                                ? QLatin1Char(' ') + hata + QStringLiteral("; end if")
                                : QStringLiteral(" for each row ") + hata));
        // The guard drops the trigger even when a failed check leaves the test early, so the next
        // data row does not inherit it.
        const auto tetikKalkar = qScopeGuard([this] { s().exec(QStringLiteral("drop trigger if exists ariza")); });
        try {
            calistir(islem);
            QFAIL("the move did not fail");
        } catch (const PersonelArsivHatasi &e) {
            QVERIFY2(e.sebep().contains(QStringLiteral("disk dolu")), qPrintable(e.sebep()));
            // degismedi is false here, because some statements had already run before the trigger
            // stopped the move.
            QVERIFY(!e.degismedi());
        }
        // No row is lost, and the card is still where it came from.
        const QString kaynak = islem == QLatin1String("arsivle") ? QString() : QStringLiteral("silinen_");
        QCOMPARE(idler(s(), kaynak + QStringLiteral("personel_kartlari"), 7), QStringList{"7"});
        // Takes the union of the live and archived ids without duplicates, since a copied row
        // whose delete failed is in both places.
        const auto heryerde = [this](const QString &tablo) {
            QStringList ids = idler(s(), tablo, 7) + idler(s(), QStringLiteral("silinen_") + tablo, 7);
            ids.removeDuplicates();
            ids.sort();
            return ids;
        };
        QCOMPARE(heryerde(QStringLiteral("personel_giriscikis")), (QStringList{"100", "101", "102", "103", "104"}));
        QCOMPARE(heryerde(QStringLiteral("hesapsonuc")), (QStringList{"100", "101", "102"}));
        QCOMPARE(heryerde(QStringLiteral("ozel_plan")), QStringList{"100"});
        // Meanwhile the card, live, is used: a visit of the person is recorded.
        if (islem == QLatin1String("arsivle"))
            kayitlar(s(), 7, 150, 1, 0, 0);
        // Dropped before the rerun; the guard's "if exists" then finds nothing to drop.
        s().exec(QStringLiteral("drop trigger ariza"));

        calistir(yeniden);
        // hedef is where every row must end up after the rerun; the other prefix must hold no row
        // of person 7.
        const QString hedef = yeniden == QLatin1String("arsivle") ? QStringLiteral("silinen_") : QString();
        const QString diger = hedef.isEmpty() ? QStringLiteral("silinen_") : QString();
        QStringList giriscikis{"100", "101", "102", "103", "104"};
        if (islem == QLatin1String("arsivle"))
            giriscikis << "150";
        QCOMPARE(idler(s(), hedef + QStringLiteral("personel_kartlari"), 7), QStringList{"7"});
        QCOMPARE(idler(s(), hedef + QStringLiteral("personel_giriscikis"), 7), giriscikis);
        QCOMPARE(idler(s(), hedef + QStringLiteral("ozel_plan"), 7), QStringList{"100"});
        QCOMPARE(idler(s(), hedef + QStringLiteral("hesapsonuc"), 7), (QStringList{"100", "101", "102"}));
        for (const char *t : {"personel_kartlari", "personel_giriscikis", "ozel_plan", "hesapsonuc"})
            QCOMPARE(idler(s(), diger + QString::fromLatin1(t), 7), QStringList());
        // The person is whole again: the other way goes through as ever.
        calistir(yeniden == QLatin1String("arsivle") ? QStringLiteral("geriAl") : QStringLiteral("arsivle"));
    }

    // A purge of an archived card that a broken move left live as well would delete
    // rows that are only in the archive: it is refused until the move is completed.
    void yarimTasimaTamamenSilinmez()
    {
        // MyISAM keeps what ran before the failure, so the card ends up both live and archived.
        motorSec(QStringLiteral("MyISAM"));
        kisiler();
        s().exec(QStringLiteral("create trigger ariza before delete on personel_kartlari for each row signal sqlstate "
                                "'45000' set message_text='disk dolu'"));
        const auto tetikKalkar = qScopeGuard([this] { s().exec(QStringLiteral("drop trigger if exists ariza")); });
        // Only the card's own delete fails, so the card stays live while its copy and its records
        // sit in the archive.
        QVERIFY_THROWS_EXCEPTION(PersonelArsivHatasi, PersonelArsivi::arsivle(s(), 7));
        s().exec(QStringLiteral("drop trigger ariza"));
        const QString once = icerik(s());
        try {
            PersonelArsivi::tamamenSil(s(), 7);
            QFAIL("the purge was not refused");
        } catch (const PersonelArsivHatasi &e) {
            // The purge is refused as changing nothing, with a reason containing "yarım kalmış".
            QVERIFY(e.degismedi());
            QVERIFY2(e.sebep().contains(QStringLiteral("yarım kalmış")), qPrintable(e.sebep()));
        }
        QCOMPARE(icerik(s()), once);
        // Completing the archive first lets the purge through, after which the archive holds no
        // entry/exit record of person 7.
        PersonelArsivi::arsivle(s(), 7);
        PersonelArsivi::tamamenSil(s(), 7);
        QCOMPARE(idler(s(), QStringLiteral("silinen_personel_giriscikis"), 7), QStringList());
    }
};

// These tests open no window, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestPersonelArsivi)
#include "tst_personelarsivi.moc"
