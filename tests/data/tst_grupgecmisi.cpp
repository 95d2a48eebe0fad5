#include "dataset.h"
#include "grupgecmisi.h"
#include "sqlliteral.h"
#include "testdatabase.h"

#include <QtTest>

// When a card was in which group: the group of a day, and the changes the card window,
// the command line and the synchronisation write.
class TestGrupGecmisi : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

    SqlSession &s() { return m_db->session(); }

    // The history rows as "person|date|group", in order.
    QStringList satirlar()
    {
        const SqlRows r = s().select(QStringLiteral("select concat_ws('|', personel_id, tarih, ifnull(hesap_kod, "
                                                    "'NULL')) from personel_grup_gecmisi order by personel_id, tarih"));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, 0).toString();
        return out;
    }

    int kartGrubu(int id)
    {
        return s()
            .select(QStringLiteral("select hesap_kod from personel_kartlari where id=%1").arg(sql::quote(id)))
            .value(0, 0)
            .toInt();
    }

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    void init()
    {
        m_db->clear();
        s().exec(QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim'), (2, 'Depo'), (3, 'Ofis')"));
        s().exec(QStringLiteral("insert into personel_kartlari (id, kartno, hesap_kod) values (7, '00007', 1), "
                                "(8, '00008', 1), (9, '00009', NULL)"));
    }
    void cleanupTestCase() { m_db.reset(); }

    // Rows "date:group" of card 7 (the card is in group 9 now).
    void grupOfADay_data()
    {
        QTest::addColumn<QStringList>("gecmis");
        QTest::addColumn<QString>("gun");
        QTest::addColumn<int>("grup");
        const QStringList tasindi{"1000-01-01:1", "2026-03-10:2"};
        QTest::newRow("no history: the card's group") << QStringList{} << "2026-03-01" << 9;
        QTest::newRow("before the move") << tasindi << "2026-03-09" << 1;
        QTest::newRow("the day of the move") << tasindi << "2026-03-10" << 9;
        QTest::newRow("after the latest move: the card's group") << tasindi << "2026-04-01" << 9;
        QTest::newRow("between two moves")
            << QStringList{"1000-01-01:1", "2026-03-10:2", "2026-03-20:3"} << "2026-03-19" << 2;
        QTest::newRow("a move's first day")
            << QStringList{"1000-01-01:1", "2026-03-10:2", "2026-03-20:3"} << "2026-03-10" << 2;
        QTest::newRow("before every recorded move") << QStringList{"2026-03-10:2", "2026-03-20:3"} << "2026-03-01" << 9;
        QTest::newRow("no group then") << QStringList{"1000-01-01:0", "2026-03-10:1"} << "2026-03-09" << 0;
    }

    void grupOfADay()
    {
        QFETCH(QStringList, gecmis);
        QFETCH(QString, gun);
        QFETCH(int, grup);
        GrupGecmisi g;
        // Another card's history changes nothing for card 7.
        g.ekle(8, QDate(2026, 3, 5), 3);
        for (const QString &satir : gecmis)
            g.ekle(7, QDate::fromString(satir.section(QLatin1Char(':'), 0, 0), Qt::ISODate),
                   satir.section(QLatin1Char(':'), 1).toLongLong());
        QCOMPARE(g.grup(7, QDate::fromString(gun, Qt::ISODate), 9), qint64(grup));
    }

    // The first change keeps the group left for every day before it; a second change on
    // the same day replaces the first; the same group again writes nothing.
    void changesAreWritten()
    {
        const QDate mart10(2026, 3, 10), mart20(2026, 3, 20);
        GrupGecmisi::kaydet(s(), 7, 1, 1, mart10);
        QVERIFY(satirlar().isEmpty());
        GrupGecmisi::kaydet(s(), 7, 1, 2, mart10);
        GrupGecmisi::kaydet(s(), 7, 2, 3, mart10);
        GrupGecmisi::kaydet(s(), 7, 3, QStringLiteral("2"), mart20);
        GrupGecmisi::kaydet(s(), 9, QVariant(), 1, mart20);
        QCOMPARE(satirlar(), (QStringList{"7|1000-01-01|1", "7|2026-03-10|3", "7|2026-03-20|2", "9|1000-01-01|0",
                                          "9|2026-03-20|1"}));
        const GrupGecmisi g = GrupGecmisi::oku(s(), {7, 8});
        QCOMPARE(g.grup(7, QDate(2026, 3, 9), 2), qint64(1));
        QCOMPARE(g.grup(7, QDate(2026, 3, 15), 2), qint64(3));
        QCOMPARE(g.grup(7, QDate(2026, 3, 25), 2), qint64(2));
        QCOMPARE(g.grup(9, QDate(2026, 3, 9), 1), qint64(1)); // not read
        QCOMPARE(g.gruplar().size(), 3);
    }

    void grubuDegistir()
    {
        const std::optional<QVariant> eski = GrupGecmisi::grubuDegistir(s(), 7, 2, QDate(2026, 3, 10));
        QVERIFY(eski);
        QCOMPARE(eski->toInt(), 1);
        QCOMPARE(kartGrubu(7), 2);
        QCOMPARE(satirlar(), (QStringList{"7|1000-01-01|1", "7|2026-03-10|2"}));
        QVERIFY(!GrupGecmisi::grubuDegistir(s(), 70, 2, QDate(2026, 3, 10)));
        QCOMPARE(satirlar().size(), 2);
    }

    // The card data set: only existing cards whose group changed get a row, dated as
    // given, also when the database refused another card of the same store; a card it
    // refused gets none.
    void kartlariKaydet()
    {
        DataSet kartlar(QStringLiteral("personel_kartlari"), m_db->db());
        kartlar.setSortColumn(QStringLiteral("id"));
        kartlar.open();
        const int grup = kartlar.fieldIndex(QStringLiteral("hesap_kod"));
        const int kartno = kartlar.fieldIndex(QStringLiteral("kartno"));
        kartlar.setData(kartlar.index(0, grup), 2); // card 7
        kartlar.setData(kartlar.index(1, grup), 3); // card 8, with a number taken
        kartlar.setData(kartlar.index(1, kartno), QStringLiteral("00009"));
        const int yeni = kartlar.append();
        kartlar.setData(kartlar.index(yeni, kartno), QStringLiteral("00010"));
        kartlar.setData(kartlar.index(yeni, grup), 3);
        QVERIFY_THROWS_EXCEPTION(std::exception, GrupGecmisi::kartlariKaydet(s(), kartlar, QDate(2026, 3, 2)));
        QCOMPARE(kartGrubu(8), 1);
        QCOMPARE(satirlar(), (QStringList{"7|1000-01-01|1", "7|2026-03-02|2"}));

        kartlar.setData(kartlar.index(1, kartno), QStringLiteral("00018"));
        GrupGecmisi::kartlariKaydet(s(), kartlar, QDate(2026, 3, 3));
        QCOMPARE(kartGrubu(8), 3);
        QCOMPARE(satirlar(), (QStringList{"7|1000-01-01|1", "7|2026-03-02|2", "8|1000-01-01|1", "8|2026-03-03|3"}));
    }
};

QTEST_GUILESS_MAIN(TestGrupGecmisi)
#include "tst_grupgecmisi.moc"
