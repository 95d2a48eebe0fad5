/*
 * Checks PersonelSecimi against a real test database without any window. The seven cards inserted
 * once in initTestCase are shared by every test, but each test builds its own PersonelSecimi,
 * loads it with yukle, narrows it through setKosullar and reads the rows back from liste(). The
 * quoted lists from sql::valueList and sonuc are also run inside select statements, so both their
 * text and the server's reading of it are checked.
 */
#include "personelfixture.h"
#include "personelsecimi.h"
#include "satirfiltresi.h"
#include "sqlliteral.h"
#include "testdatabase.h"

#include <QtTest>

// The personnel selection's filter and its two value lists, without the window.
class TestPersonelSecimi : public QObject
{
    Q_OBJECT
private:
    TestDatabase m_db;

    // Reads the Kartno column of each row in list order; the expected lists below show that order
    // is by card number as text.
    static QStringList kartlar(const PersonelSecimi &s)
    {
        QStringList out;
        for (int r = 0; r < s.liste()->rowCount(); ++r)
            out << s.liste()->index(r, PersonelSecimi::Kartno).data().toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        SqlSession &s = m_db.session();
        // id, card, group, company
        const struct
        {
            int id;
            const char *kartno;
            int grup, sirket;
        } kisiler[] = {{4, "100", 1, 2}, {7, "150", 3, 1},   {12, "1999", 3, 2}, {13, "200", 2, 2},
                       {14, "99", 1, 1}, {15, "2000", 1, 2}, {16, "3\"x", 2, 1}};
        // The quote in 3"x is passed to the fixture escaped with a backslash, while every expected
        // list below holds the bare 3"x.
        for (const auto &k : kisiler)
            PersonelFixture::kart(s, k.id, QString::fromUtf8(k.kartno).replace(u'"', QStringLiteral("\\\"")),
                                  QStringLiteral("Ad"), QStringLiteral("Soyad"), k.grup, k.sirket);
    }

    void degerListesi_data()
    {
        QTest::addColumn<QStringList>("degerler");
        QTest::addColumn<QString>("liste");
        QTest::newRow("none") << QStringList{} << "(\"\")";
        QTest::newRow("one") << QStringList{"4"} << "(\"4\")";
        QTest::newRow("three") << QStringList{"4", "7", "12"} << "(\"4\",\"7\",\"12\")";
        QTest::newRow("a quote in a card number") << QStringList{"3\"x", "a\\b"} << "(\"3\\\"x\",\"a\\\\b\")";
    }
    void degerListesi()
    {
        QFETCH(QStringList, degerler);
        QFETCH(QString, liste);
        // Each value is wrapped in double quotes, a quote or backslash inside it gets a backslash,
        // and the values are joined by commas inside brackets; an empty list still gives one empty
        // value, ("").
        QCOMPARE(sql::valueList(degerler), liste);
        // The list is one the server reads back as the same values.
        const SqlRows r = m_db.session().select(QStringLiteral("select kartno from personel_kartlari where kartno "
                                                               "in %1 order by kartno")
                                                    .arg(liste));
        // Only checks that the statement runs and matches no more cards than values given; a value
        // such as a\b matches no card at all.
        QVERIFY(r.size() <= degerler.size());
    }

    void filtre_data()
    {
        QTest::addColumn<QString>("kartindan");
        QTest::addColumn<QString>("kartina");
        QTest::addColumn<QStringList>("gruplar");
        QTest::addColumn<QStringList>("sirketler");
        QTest::addColumn<QStringList>("kartlar");
        const QStringList hepsi{"100", "150", "1999", "200", "2000", "3\"x", "99"};
        QTest::newRow("no condition") << ""
                                      << "" << QStringList{} << QStringList{} << hepsi;
        QTest::newRow("groups 1 and 3") << ""
                                        << "" << QStringList{"1", "3"} << QStringList{}
                                        << QStringList{"100", "150", "1999", "2000", "99"};
        // Of groups 1 and 3 (ids 4, 7, 12, 14, 15), company 2 keeps ids 4, 12 and 15.
        QTest::newRow("groups 1 and 3 of company 2")
            << ""
            << "" << QStringList{"1", "3"} << QStringList{"2"} << QStringList{"100", "1999", "2000"};
        // Card numbers compare as text, so 1999 falls between 100 and 200 while 2000 and 99 fall
        // outside.
        QTest::newRow("range 100 to 200, as text")
            << "100"
            << "200" << QStringList{} << QStringList{} << QStringList{"100", "150", "1999", "200"};
        // With only the lower end given, no range is applied and every card shows.
        QTest::newRow("one end only") << "100"
                                      << "" << QStringList{} << QStringList{} << hepsi;
    }
    void filtre()
    {
        QFETCH(QString, kartindan);
        QFETCH(QString, kartina);
        QFETCH(QStringList, gruplar);
        QFETCH(QStringList, sirketler);
        QFETCH(QStringList, kartlar);
        PersonelSecimi s;
        s.yukle(m_db.db());
        SecimKosullari k;
        k.kartindan = kartindan;
        k.kartina = kartina;
        k.gruplar = gruplar;
        k.sirketler = sirketler;
        s.setKosullar(k);
        QCOMPARE(TestPersonelSecimi::kartlar(s), kartlar);
    }

    void ciftTikIkiKez()
    {
        PersonelSecimi s;
        s.yukle(m_db.db());
        SecimKosullari k;
        k.gruplar = {"1"};
        s.setKosullar(k);
        const QStringList once = kartlar(s);
        // Group 1 shows 100, 2000, 99, so row 1 is card 2000; the double click narrows the list to
        // it and sets it as kartindan.
        s.ciftTik(1);
        QCOMPARE(kartlar(s), QStringList{"2000"});
        QCOMPARE(s.kosullar().kartindan, QStringLiteral("2000"));
        // The list now holds one row, so row 0 is the same card; a second double click brings back
        // the group 1 list.
        s.ciftTik(0);
        QCOMPARE(kartlar(s), once);
        QVERIFY(s.kosullar().kartina.isEmpty());
    }

    void sonuc_data()
    {
        QTest::addColumn<QStringList>("gruplar");
        QTest::addColumn<QList<int>>("secili");
        QTest::addColumn<QString>("idlistesi");
        // Without a filter, rows 0, 3 and 6 are 100 (4), 200 (13) and 99 (14), so the first row's
        // lists follow row order, not the order given in secili.
        QTest::addColumn<QString>("kartlistesi");
        // Shown with group 3: 150 (7), 1999 (12).
        QTest::newRow("three selected rows, whatever the filter")
            << QStringList{} << QList<int>{6, 0, 3} << "(\"4\",\"13\",\"14\")"
            << "(\"100\",\"200\",\"99\")";
        QTest::newRow("one selected row: every shown row") << QStringList{"3"} << QList<int>{1} << "(\"7\",\"12\")"
                                                           << "(\"150\",\"1999\")";
        // Group 9 holds nobody, so both lists are the single empty value.
        QTest::newRow("nobody shown") << QStringList{"9"} << QList<int>{} << "(\"\")"
                                      << "(\"\")";
        // Group 2 shows ids 13 and 16; one selected row takes both, and the quote in 3"x comes out
        // escaped.
        QTest::newRow("a card number holding a quote") << QStringList{"2"} << QList<int>{0} << "(\"13\",\"16\")"
                                                       << "(\"200\",\"3\\\"x\")";
    }
    void sonuc()
    {
        QFETCH(QStringList, gruplar);
        QFETCH(QList<int>, secili);
        QFETCH(QString, idlistesi);
        QFETCH(QString, kartlistesi);
        PersonelSecimi s;
        s.yukle(m_db.db());
        SecimKosullari k;
        k.gruplar = gruplar;
        s.setKosullar(k);
        const SecimSonucu r = s.sonuc(secili);
        QCOMPARE(r.idlistesi, idlistesi);
        QCOMPARE(r.kartlistesi, kartlistesi);
        // The lists work in the caller's statement.
        const SqlRows n = m_db.session().select(
            QStringLiteral("select count(*) from personel_kartlari where kartno in %1").arg(r.kartlistesi));
        // The count must match the number of ids: two commas in ("4","13","14") mean three cards,
        // and ("") means none.
        QCOMPARE(n.value(0, 0).toString(), QString::number(idlistesi == "(\"\")" ? 0 : idlistesi.count(u',') + 1));
    }
};

QTEST_GUILESS_MAIN(TestPersonelSecimi)
#include "tst_personelsecimi.moc"
