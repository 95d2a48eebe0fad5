/*
 * Checks the splash and about dialog TfrmSplash against the program file named by SORVANITAKIP. It
 * covers the version entries that VersiyonBilgisi reads from that file, the label texts and size
 * the dialog builds from them, and the built-in picture and its mask. It also checks how compose
 * blends a desktop image with the picture through the mask, and how a click acts on the dialog run
 * modally with exec() compared with shown at start with show().
 */
#include "splash.h"
#include "versioninfo.h"

#include <QTimer>
#include <QtTest>

class TestSplash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deliveredProgram_data();
    void deliveredProgram();
    void label();
    void pictures();
    void compose_data();
    void compose();
    void aboutBoxClosesOnAClick_data();
    void aboutBoxClosesOnAClick();
    void clickDoesNothingAtStart();
};

// Each row pairs a version-resource entry name with the text VersiyonBilgisi must return; an entry
// the resource lacks must give an empty string rather than fail.
void TestSplash::deliveredProgram_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("FileVersion") << "FileVersion"
                                 << "5.2.0.10";
    QTest::newRow("FileDescription") << "FileDescription"
                                     << "Zentravo Sorvani Takip Sistemi";
    QTest::newRow("no such entry") << "CompanyName"
                                   << "";
}

void TestSplash::deliveredProgram()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    QCOMPARE(VersiyonBilgisi(QStringLiteral(SORVANITAKIP), entry), expected);
}

void TestSplash::label()
{
    // The label joins the description and the version with one space, so a file without version
    // information leaves only that space.
    TfrmSplash withBlock(nullptr, QStringLiteral(SORVANITAKIP));
    QCOMPARE(withBlock.etiketMetni(), QStringLiteral("Zentravo Sorvani Takip Sistemi 5.2.0.10"));
    QCOMPARE(withBlock.surumMetni(), QStringLiteral("5.2.0.10"));
    // The dialog takes the 574×290 size of its picture, checked again in pictures().
    QCOMPARE(withBlock.size(), QSize(574, 290));

    // A program file without version information: empty texts, the label one space.
    TfrmSplash without(nullptr, QStringLiteral("/nonexistent/program"));
    QCOMPARE(without.etiketMetni(), QStringLiteral(" "));
    QCOMPARE(without.surumMetni(), QString());
    QCOMPARE(without.aciklamaMetni(), QString());
}

void TestSplash::pictures()
{
    const QImage about = TfrmSplash::about();
    const QImage mask = TfrmSplash::aboutMask();
    QCOMPARE(about.size(), QSize(574, 290));
    QCOMPARE(mask.size(), QSize(574, 290));
    QCOMPARE(about.format(), QImage::Format_RGB888);
    // The shape: desktop at the top corners, the panel below the sun, soft edges.
    QCOMPARE(qBlue(mask.pixel(2, 2)), 255);
    QCOMPARE(qBlue(mask.pixel(571, 2)), 255);
    QCOMPARE(qBlue(mask.pixel(287, 200)), 0);
    QCOMPARE(qBlue(mask.pixel(128, 60)), 0); // the half disc
    // A mask with hard edges would have only 0 and 255 along row 180; counting the values strictly
    // between them checks that the panel's edges there are blended.
    int greys = 0;
    for (int x = 0; x < mask.width(); ++x) {
        const int m = qBlue(mask.pixel(x, 180));
        greys += m > 0 && m < 255;
    }
    QVERIFY(greys >= 2);
}

void TestSplash::compose_data()
{
    QTest::addColumn<QColor>("mask");
    QTest::addColumn<QColor>("expected");
    const QColor screen(200, 100, 50);
    const QColor about(10, 20, 250);
    // Neither colour is used by this function; they name the fills that compose() gives its screen
    // and picture images, so each expected colour reads as one of them or a blend.
    Q_UNUSED(screen)
    Q_UNUSED(about)
    QTest::newRow("white mask shows the desktop") << QColor(255, 255, 255) << QColor(200, 100, 50);
    QTest::newRow("black mask shows the picture") << QColor(0, 0, 0) << QColor(10, 20, 250);
    // 200·128/255 + 10·127/255 = 100 + 4; 100·128/255 + 20·127/255 = 50 + 9; 50·128/255 + 250·127/255 = 25 + 124
    QTest::newRow("grey blends with integer divisions") << QColor(128, 128, 128) << QColor(104, 59, 149);
    // Only the mask's blue byte counts.
    QTest::newRow("blue byte decides") << QColor(0, 0, 255) << QColor(200, 100, 50);
}

void TestSplash::compose()
{
    QFETCH(QColor, mask);
    QFETCH(QColor, expected);
    // Every input is filled with one colour, so two opposite corners stand for the whole output.
    QImage screen(574, 290, QImage::Format_RGB888);
    screen.fill(QColor(200, 100, 50));
    QImage about(574, 290, QImage::Format_RGB888);
    about.fill(QColor(10, 20, 250));
    QImage m(574, 290, QImage::Format_RGB888);
    m.fill(mask);
    const QImage out = TfrmSplash::compose(screen, about, m);
    QCOMPARE(out.size(), about.size());
    QCOMPARE(out.pixelColor(0, 0), expected);
    QCOMPARE(out.pixelColor(573, 289), expected);
}

void TestSplash::aboutBoxClosesOnAClick_data()
{
    QTest::addColumn<QPoint>("where");
    // One point falls on the picture itself and two fall on child widgets, so a click that reaches
    // a label must also close the dialog.
    QTest::newRow("on the picture") << QPoint(30, 120);
    QTest::newRow("on the version label") << QPoint(287, 203);
    QTest::newRow("on a text line") << QPoint(287, 230);
}

void TestSplash::aboutBoxClosesOnAClick()
{
    QFETCH(QPoint, where);
    TfrmSplash about;
    // Clicked once the dialog's own event loop runs.
    QTimer::singleShot(100, &about, [&] {
        QWidget *target = about.childAt(where);
        QTest::mouseClick(target ? target : &about, Qt::LeftButton, {},
                          target ? target->mapFrom(&about, where) : where);
    });
    // If the click did not close the dialog, done(42) ends exec() with 42 and the comparison with
    // QDialog::Rejected fails instead of hanging.
    QTimer::singleShot(3000, &about, [&] { about.done(42); }); // not closed by the click
    QCOMPARE(about.exec(), int(QDialog::Rejected));
}

// Shown with show() rather than exec(), the same click on the picture leaves the splash open with
// its picture still loaded.
void TestSplash::clickDoesNothingAtStart()
{
    TfrmSplash splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(30, 120));
    QVERIFY(splash.isVisible());
    QVERIFY(!splash.resim().isNull());
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
