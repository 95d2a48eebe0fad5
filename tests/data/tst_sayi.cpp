/*
 * Runs table-driven checks on Sayi::oku and Sayi::yaz. Sayi::oku parses text into a number and
 * reports how many decimals the text had. Sayi::yaz formats a double with at least one given count
 * of decimals and at most another.
 */
#include "sayi.h"

#include <QtTest>

// Numbers are read and written as a Turkish clerk writes them, whatever the machine's
// language.
class TestSayi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Setting the C locale as the default keeps the results from depending on the machine's own
    // locale settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void oku_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("sayi");
        QTest::addColumn<double>("deger");
        QTest::addColumn<int>("ondalik");
        QTest::newRow("decimal comma") << "85,50" << true << 85.5 << 2;
        QTest::newRow("decimal point") << "85.50" << true << 85.5 << 2;
        QTest::newRow("whole") << " 12 " << true << 12.0 << 0;
        QTest::newRow("negative") << "-3,25" << true << -3.25 << 2;
        QTest::newRow("no whole part") << ",5" << true << 0.5 << 1;
        // A point before a comma is read as a thousands mark, so 1.234.567,8 gives 1234567.8 with
        // one decimal. Points alone could mean either, so such text is refused.
        QTest::newRow("thousands before a comma") << "1.234.567,8" << true << 1234567.8 << 1;
        QTest::newRow("points only: which is meant?") << "1.234.567" << false << 0.0 << 0;
        QTest::newRow("two separators") << "12,5.7" << false << 0.0 << 0;
        QTest::newRow("letters") << "abc12x,5.7" << false << 0.0 << 0;
        QTest::newRow("unit after") << "12 TL" << false << 0.0 << 0;
        QTest::newRow("exponent") << "1e3" << false << 0.0 << 0;
        QTest::newRow("empty") << "" << false << 0.0 << 0;
        QTest::newRow("sign alone") << "-" << false << 0.0 << 0;
    }
    void oku()
    {
        QFETCH(QString, metin);
        QFETCH(bool, sayi);
        QFETCH(double, deger);
        QFETCH(int, ondalik);
        // Starts at -1, so a row whose decimal count is never set fails the comparison.
        int okunanOndalik = -1;
        const std::optional<double> okunan = Sayi::oku(metin, &okunanOndalik);
        QCOMPARE(okunan.has_value(), sayi);
        if (sayi) {
            QCOMPARE(*okunan, deger);
            QCOMPARE(okunanOndalik, ondalik);
        }
    }

    void yaz_data()
    {
        QTest::addColumn<double>("deger");
        QTest::addColumn<int>("enAz");
        QTest::addColumn<int>("enCok");
        QTest::addColumn<QString>("metin");
        // enAz pads the decimals up to that count, so 12.5 is written as 12,50. enCok caps how
        // many are kept.
        QTest::newRow("wage") << 12.5 << 2 << 5 << "12,50";
        QTest::newRow("no thousands separator") << 1234.5 << 2 << 5 << "1234,50";
        QTest::newRow("all decimals kept") << 12.12345 << 2 << 5 << "12,12345";
        QTest::newRow("whole") << 3.0 << 0 << 6 << "3";
        // 0.125 kept to two decimals rounds up to 0,13. -0.0001 rounds to zero and is written
        // without a minus sign.
        QTest::newRow("rounded to what is kept") << 0.125 << 0 << 2 << "0,13";
        QTest::newRow("negative zero") << -0.0001 << 0 << 2 << "0";
    }
    void yaz()
    {
        QFETCH(double, deger);
        QFETCH(int, enAz);
        QFETCH(int, enCok);
        QFETCH(QString, metin);
        QCOMPARE(Sayi::yaz(deger, enAz, enCok), metin);
    }
};

QTEST_GUILESS_MAIN(TestSayi)
#include "tst_sayi.moc"
