#include "clock.h"
#include "dberror.h"
#include "kararkaydi.h"
#include "numaraligecis.h"
#include "panelsorgu.h"
#include "schema.h"
#include "sqlliteral.h"
#include "testdatabase.h"

#include <QtTest>

// A numbered pass is judged and recorded once, in either program's form; one the database did
// not take leaves nothing behind and is judged when it comes again. A pass is the one recorded
// when its terminal, number, card and time of the read match: a terminal whose numbering
// started again is judged.
class TestNumaraliGecis : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;
    FixedClock m_clock;

    SqlSession &s() { return m_db->session(); }
    // A pass read by the terminal at 11:30 of the test's day, or `dakika` minutes later.
    NumaraliGecis gecis(int cihazno, quint32 no, const char *kart, int dakika = 0)
    {
        return {cihazno, no, QString::fromLatin1(kart), m_clock.now().addSecs(60 * dakika)};
    }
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
        QCOMPARE(NumaraliGecisKontrol(o, gecis(1, 7, "00001")), NumaraliGecisSonucu::Kaydedildi);
        QCOMPARE(NumaraliGecisKontrol(o, gecis(1, 7, "00001")), NumaraliGecisSonucu::ZatenVardi);
        QCOMPARE(sayi(QStringLiteral("hareketler")), 1);
        QCOMPARE(alici.kararlar.size(), 1);
        // The number belongs to its terminal.
        QCOMPARE(NumaraliGecisKontrol(o, gecis(2, 7, "00001")), NumaraliGecisSonucu::Kaydedildi);
        QCOMPARE(sayi(QStringLiteral("hareketler")), 2);

        // The database does not take the pass: nothing of it stays, and it is judged when it
        // comes again.
        s().exec(QStringLiteral("rename table personel_kartlari to personel_kartlari_x"));
        if (panel) {
            QCOMPARE(NumaraliGecisKontrol(o, gecis(1, 8, "00002")), NumaraliGecisSonucu::Kaydedilmedi);
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, NumaraliGecisKontrol(o, gecis(1, 8, "00002")));
        }
        s().exec(QStringLiteral("rename table personel_kartlari_x to personel_kartlari"));
        QCOMPARE(sayi(QStringLiteral("terminal_gecisleri")), 2);
        QCOMPARE(NumaraliGecisKontrol(o, gecis(1, 8, "00002")), NumaraliGecisSonucu::Kaydedildi);
        QCOMPARE(sayi(QStringLiteral("hareketler")), 3);
        QCOMPARE(sayi(QStringLiteral("terminal_gecisleri")), 3);
    }

    // A terminal whose numbering started again (reset, replaced, a simulator restarted): its
    // number 7 is recorded already for a pass of 11:30 with card 00001. Rows of an earlier
    // version kept no card or time: they match by number unless the pass was read well after.
    void yenidenNumaralanan_data()
    {
        QTest::addColumn<bool>("eskiSatir");
        QTest::addColumn<QString>("kart");
        QTest::addColumn<int>("saniye"); // read this long after 11:30
        QTest::addColumn<bool>("okumaVar");
        QTest::addColumn<bool>("tekrar");
        QTest::newRow("sent again") << false << "00001" << 0 << true << true;
        QTest::newRow("another card") << false << "00002" << 0 << true << false;
        QTest::newRow("another time") << false << "00001" << 1200 << true << false;
        QTest::newRow("a second later") << false << "00001" << 1 << true << false;
        QTest::newRow("no time, recorded with one") << false << "00001" << 0 << false << false;
        QTest::newRow("old row, read before it was kept") << true << "00002" << -600 << true << true;
        QTest::newRow("old row, terminal clock ahead") << true << "00002" << 240 << true << true;
        QTest::newRow("old row, read well after") << true << "00002" << 1200 << true << false;
        QTest::newRow("old row, no time") << true << "00002" << 0 << false << true;
    }
    void yenidenNumaralanan()
    {
        QFETCH(bool, eskiSatir);
        QFETCH(QString, kart);
        QFETCH(int, saniye);
        QFETCH(bool, okumaVar);
        QFETCH(bool, tekrar);
        KararKaydi alici;
        PanelSqlSession panelSession(m_db->db(), m_clock);
        GecisOrtami o(panelSession, m_clock);
        o.form = ProgramForm::Panel;
        o.alici = &alici;
        QFile::remove(m_db->folder() + QStringLiteral("Log.ini"));
        if (eskiSatir) {
            s().exec(QStringLiteral("insert into terminal_gecisleri (cihazno, gecisno, zaman) values (1, 7, %1)")
                         .arg(sql::quote(m_clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))));
        } else {
            QCOMPARE(NumaraliGecisKontrol(o, gecis(1, 7, "00001")), NumaraliGecisSonucu::Kaydedildi);
        }
        const int once = sayi(QStringLiteral("hareketler"));
        NumaraliGecis g = gecis(1, 7, qPrintable(kart));
        g.okuma = okumaVar ? g.okuma.addSecs(saniye) : QDateTime();
        QCOMPARE(NumaraliGecisKontrol(o, g),
                 tekrar ? NumaraliGecisSonucu::ZatenVardi : NumaraliGecisSonucu::Kaydedildi);
        QCOMPARE(sayi(QStringLiteral("hareketler")), once + (tekrar ? 0 : 1));
        QCOMPARE(sayi(QStringLiteral("terminal_gecisleri")), tekrar ? 1 : 2);
        QCOMPARE(alici.kararlar.size(), once + (tekrar ? 0 : 1));
        // What is dropped is in "Log.ini", named.
        QFile log(m_db->folder() + QStringLiteral("Log.ini"));
        const QString metin = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        QCOMPARE(metin.contains(QStringLiteral("Tekrar gönderilen geçiş")), tekrar);
        if (tekrar)
            QVERIFY2(metin.contains(QStringLiteral("Cihaz=1\nKart=%1\nGecisNo=7\n").arg(kart)), qPrintable(metin));
        // The new pass sent again is dropped in its turn.
        if (!tekrar)
            QCOMPARE(NumaraliGecisKontrol(o, g), NumaraliGecisSonucu::ZatenVardi);
    }

    // The table as an earlier version made it (one row per terminal and number) takes the
    // card and time, keeps its rows, and lets a number be recorded for a second pass.
    void eskiTablo()
    {
        s().exec(QStringLiteral("drop table terminal_gecisleri"));
        s().exec(
            QStringLiteral("create table terminal_gecisleri (cihazno int(11) not null, gecisno int(10) unsigned "
                           "not null, zaman datetime default null, primary key (cihazno, gecisno)) engine=InnoDB"));
        s().exec(QStringLiteral("insert into terminal_gecisleri values (1, 7, '2009-06-05 11:00:00')"));
        Schema::createPassNumbers(s());
        Schema::createPassNumbers(s()); // once changed, left as it is
        KararKaydi alici;
        GecisOrtami o(s(), m_clock);
        o.alici = &alici;
        QCOMPARE(NumaraliGecisKontrol(o, gecis(1, 7, "00001")), NumaraliGecisSonucu::Kaydedildi);
        QCOMPARE(NumaraliGecisKontrol(o, gecis(1, 7, "00001")), NumaraliGecisSonucu::ZatenVardi);
        QCOMPARE(s().select(QStringLiteral("select concat_ws('/', gecisno, kartno, okuma, zaman) from "
                                           "terminal_gecisleri order by zaman"))
                     .rows(),
                 (QList<QVariantList>{{QStringLiteral("7/2009-06-05 11:00:00")},
                                      {QStringLiteral("7/00001/2009-06-05 11:30:20/2009-06-05 11:30:20")}}));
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
            NumaraliGecisKontrol(o, gecis(1, 9, "00001"));
        } catch (const DbError &) {
        }
        s().exec(QStringLiteral("rename table personel_giriscikis_x to personel_giriscikis"));
        QCOMPARE(sayi(QStringLiteral("hareketler")), 0);
        QCOMPARE(sayi(QStringLiteral("terminal_gecisleri")), 0);
    }
};

QTEST_GUILESS_MAIN(TestNumaraliGecis)
#include "tst_numaraligecis.moc"
