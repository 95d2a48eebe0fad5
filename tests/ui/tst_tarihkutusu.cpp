#include "messages.h"
#include "tarihkutusu.h"

#include <QtTest>

// The date box: a date is typed as a clerk writes it, and one that does not exist is
// refused, never turned into another.
class TestTarihKutusu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oku_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QDate>("tarih"); // invalid: not a date
        const QDate yok;
        QTest::newRow("with dots") << "13.12.2026" << QDate(2026, 12, 13);
        QTest::newRow("without dots") << "13122026" << QDate(2026, 12, 13);
        QTest::newRow("short year") << "13.12.26" << QDate(2026, 12, 13);
        QTest::newRow("short year without dots") << "131226" << QDate(2026, 12, 13);
        QTest::newRow("single digits") << "1.2.2024" << QDate(2024, 2, 1);
        QTest::newRow("slashes") << "1/2/2024" << QDate(2024, 2, 1);
        QTest::newRow("day alone: this month") << "5" << QDate(2026, 3, 5);
        QTest::newRow("day and month: this year") << "5.4" << QDate(2026, 4, 5);
        QTest::newRow("day and month without dots") << "0504" << QDate(2026, 4, 5);
        QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("a day February has not") << "31.02.2024" << yok;
        QTest::newRow("not a leap year") << "29.02.2023" << yok;
        QTest::newRow("month 13") << "01.13.2024" << yok;
        QTest::newRow("year 0000") << "13.12.0000" << yok;
        QTest::newRow("year first") << "2024-02-01" << yok;
        QTest::newRow("odd count of digits") << "1312202" << yok;
        QTest::newRow("letters") << "bugün" << yok;
        QTest::newRow("empty") << "" << yok;
    }
    void oku()
    {
        QFETCH(QString, metin);
        QFETCH(QDate, tarih);
        QCOMPARE(TarihKutusu::oku(metin, QDate(2026, 3, 2)).value_or(QDate()), tarih);
    }

    // Whatever the box held, a date typed over it after a click and Ctrl+A, or after
    // Tab, is the date typed; leaving the box shows it in the one form, or says it is
    // not a date and keeps the text.
    void typedOverWhatWasThere_data()
    {
        QTest::addColumn<bool>("tab");
        QTest::addColumn<QString>("tuslar");
        QTest::addColumn<QString>("gorunen"); // empty: refused
        QTest::newRow("click, Ctrl+A, with dots") << false << "13.12.2026"
                                                  << "13.12.2026";
        QTest::newRow("Tab, digits") << true << "13122026"
                                     << "13.12.2026";
        QTest::newRow("Tab, a day February has not") << true << "31.02.2024"
                                                     << "";
    }
    void typedOverWhatWasThere()
    {
        QFETCH(bool, tab);
        QFETCH(QString, tuslar);
        QFETCH(QString, gorunen);
        QWidget pencere;
        auto *kutu = new TarihKutusu(&pencere);
        auto *oteki = new QLineEdit(&pencere);
        oteki->move(0, 40);
        pencere.show();
        QVERIFY(QTest::qWaitForWindowActive(&pencere));
        kutu->setTarih(QDate(2024, 1, 31));
        if (tab) {
            oteki->setFocus();
            QTest::keyClick(oteki, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), kutu);
        } else {
            QTest::mouseClick(kutu, Qt::LeftButton, {}, QPoint(5, kutu->height() / 2));
            QTest::keyClick(kutu, Qt::Key_A, Qt::ControlModifier);
        }
        QTest::keyClicks(kutu, tuslar);
        Messages::takeShown();
        oteki->setFocus();
        if (gorunen.isEmpty()) {
            QCOMPARE(kutu->text(), tuslar);
            QVERIFY(!kutu->tarih().isValid());
            QCOMPARE(Messages::takeShown().size(), 1);
        } else {
            QCOMPARE(kutu->text(), gorunen);
            QCOMPARE(kutu->tarih(), QDate::fromString(gorunen, QStringLiteral("dd.MM.yyyy")));
            QCOMPARE(Messages::takeShown(), QStringList());
        }
    }
};

QTEST_MAIN(TestTarihKutusu)
#include "tst_tarihkutusu.moc"
