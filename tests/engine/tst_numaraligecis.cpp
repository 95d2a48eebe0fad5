#include "clock.h"
#include "dberror.h"
#include "kararkaydi.h"
#include "numaraligecis.h"
#include "panelsorgu.h"
#include "schema.h"
#include "testdatabase.h"

#include <QtTest>

// A numbered pass is judged and recorded once per terminal and pass number, in either
// program's form; one the database did not take leaves nothing behind and is judged when it
// comes again.
class TestNumaraliGecis : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;
    FixedClock m_clock;

    SqlSession &s() { return m_db->session(); }
    int sayi(const QString &tablo)
    {
        return s().select(QStringLiteral("select count(*) from ") + tablo).value(0, 0).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        Schema::createPassNumbers(s());
        m_clock.set(QDateTime(QDate(2009, 6, 5), QTime(11, 30, 20)));
    }
    void init() { m_db->clear(); }

    void birKez_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::newRow("panel") << true;
        QTest::newRow("management program") << false;
    }
    void birKez()
    {
        QFETCH(bool, panel);
        PanelSqlSession panelSession(m_db->db(), m_clock);
        KararKaydi alici;
        GecisOrtami o(panel ? static_cast<SqlSession &>(panelSession) : s(), m_clock);
        o.form = panel ? ProgramForm::Panel : ProgramForm::Yonetim;
        o.alici = &alici;

        // A terminal of no door: the pass is recorded with its verdict all the same.
        QCOMPARE(NumaraliGecisKontrol(o, QStringLiteral("00001"), 1, 7), NumaraliGecisSonucu::Kaydedildi);
        QCOMPARE(NumaraliGecisKontrol(o, QStringLiteral("00001"), 1, 7), NumaraliGecisSonucu::ZatenVardi);
        QCOMPARE(sayi(QStringLiteral("hareketler")), 1);
        QCOMPARE(alici.kararlar.size(), 1);
        // The number belongs to its terminal.
        QCOMPARE(NumaraliGecisKontrol(o, QStringLiteral("00001"), 2, 7), NumaraliGecisSonucu::Kaydedildi);
        QCOMPARE(sayi(QStringLiteral("hareketler")), 2);

        // The database does not take the pass: nothing of it stays, and it is judged when it
        // comes again.
        s().exec(QStringLiteral("rename table personel_kartlari to personel_kartlari_x"));
        if (panel) {
            QCOMPARE(NumaraliGecisKontrol(o, QStringLiteral("00002"), 1, 8), NumaraliGecisSonucu::Kaydedilmedi);
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, NumaraliGecisKontrol(o, QStringLiteral("00002"), 1, 8));
        }
        s().exec(QStringLiteral("rename table personel_kartlari_x to personel_kartlari"));
        QCOMPARE(sayi(QStringLiteral("terminal_gecisleri")), 2);
        QCOMPARE(NumaraliGecisKontrol(o, QStringLiteral("00002"), 1, 8), NumaraliGecisSonucu::Kaydedildi);
        QCOMPARE(sayi(QStringLiteral("hareketler")), 3);
        QCOMPARE(sayi(QStringLiteral("terminal_gecisleri")), 3);
    }

    // Everything of a pass is one transaction with its number: a record that fails half way
    // takes back what was written before it, and the number is not kept.
    void yarimKalanGeriAlinir()
    {
        KararKaydi alici;
        GecisOrtami o(s(), m_clock);
        o.alici = &alici;
        s().exec(QStringLiteral("rename table personel_giriscikis to personel_giriscikis_x"));
        // An entry at a door: the movement row goes in, the entry/exit record fails.
        s().exec(
            QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values (1, 'WC', 1, 2)"));
        try {
            NumaraliGecisKontrol(o, QStringLiteral("00001"), 1, 9);
        } catch (const DbError &) {
        }
        s().exec(QStringLiteral("rename table personel_giriscikis_x to personel_giriscikis"));
        QCOMPARE(sayi(QStringLiteral("hareketler")), 0);
        QCOMPARE(sayi(QStringLiteral("terminal_gecisleri")), 0);
    }
};

QTEST_GUILESS_MAIN(TestNumaraliGecis)
#include "tst_numaraligecis.moc"
