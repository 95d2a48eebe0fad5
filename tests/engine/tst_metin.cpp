/*
 * Pins the text helpers with data-driven QtTest cases. These helpers format numbers to a width,
 * turn hex into decimal, split a text on a separator and count its parts, give a card's five-place
 * text, and give the stored form of a typed card number. Each slot is paired with a `_data` table
 * whose columns it fetches by name in the same order, then compares the helper's result with
 * QCOMPARE. The card tests also check each helper against the others, so the forms they produce
 * stay the same.
 */
#include "metin.h"

#include <QtTest>

class TestMetin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sayiYaz_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("zeroPad");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("expected");
        // Mode 1 with zeroPad fills on the left with zeros up to the width: 7 at width 5 gives
        // "00007".
        QTest::newRow("card padded") << 5 << 0 << 1 << true << 7.0 << "00007";
        QTest::newRow("card 504") << 5 << 0 << 1 << true << 504.0 << "00504";
        // The width is a hard size: 123456 in five places keeps its last five digits, "23456", and
        // the text does not grow.
        QTest::newRow("card keeps last five") << 5 << 0 << 1 << true << 123456.0 << "23456";
        QTest::newRow("card seven digits") << 5 << 0 << 1 << true << 1234567.0 << "34567";
        // With zeroPad false, mode 1 fills with blanks instead: 42 becomes three blanks and "42".
        QTest::newRow("blank padded") << 5 << 0 << 1 << false << 42.0 << "   42";
        // Mode 2 fills on the right: 3.5 with two decimals is "3.50", four places, and four blanks
        // bring it to width 8.
        QTest::newRow("right padded decimals") << 8 << 2 << 2 << false << 3.5 << "3.50    ";
        // Decimals are cut, not rounded: 2.6789 to three places is 2.678, not 2.679. Width 0 adds
        // no filling.
        QTest::newRow("digits not rounded") << 0 << 3 << 0 << false << 2.6789 << "2.678";
        // Mode 0 leaves the digits alone even when they are longer than the width and zeroPad is
        // set.
        QTest::newRow("other mode unchanged") << 2 << 0 << 0 << true << 12345.0 << "12345";
        QTest::newRow("negative keeps its digits") << 0 << 2 << 0 << false << -3.25 << "-3.25";
        // The integer part of -0.5 is zero, yet the sign stays.
        QTest::newRow("negative below one") << 0 << 1 << 0 << false << -0.5 << "-0.5";
    }
    void sayiYaz()
    {
        QFETCH(int, width);
        QFETCH(int, decimals);
        QFETCH(int, mode);
        QFETCH(bool, zeroPad);
        QFETCH(double, x);
        QFETCH(QString, expected);
        QCOMPARE(SayiYaz(width, decimals, mode, zeroPad, x), expected);
    }

    void hextodec_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("pad");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // 0x1A is 26, filled with the first pad character to six places: "000026".
        QTest::newRow("1A") << "1A"
                            << "0" << 6 << "000026";
        QTest::newRow("lower case") << "ff"
                                    << "0" << 3 << "255";
        // Only the last ten hex characters are read: "0000000001" is 1. Cutting the decimal of the
        // whole value, 280375465082881, would have left "5465082881".
        QTest::newRow("last ten of twelve") << "FF0000000001"
                                            << "0" << 10 << "0000000001";
        // 0xFFFFFFFFFF is 2^40 - 1 = 1099511627775. That is thirteen digits, so seven zeros fill
        // it to twenty.
        QTest::newRow("ten digits") << "FFFFFFFFFF"
                                    << "0" << 20 << "00000001099511627775";
        // 0xFFFF is 65535; a width of 3 keeps the last three decimal digits, "535".
        QTest::newRow("cut to width") << "FFFF"
                                      << "0" << 3 << "535";
        // A character that is not a hex digit counts as a zero digit but keeps its place: "1G" is
        // 1*16 + 0 = 16.
        QTest::newRow("other characters take a place") << "1G"
                                                       << "0" << 4 << "0016";
        // Only the first character of the pad text is used: 0xA is 10, filled with '*' to "**10".
        QTest::newRow("first pad character") << "A"
                                             << "*#" << 4 << "**10";
    }
    void hextodec()
    {
        QFETCH(QString, hex);
        QFETCH(QString, pad);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(::hextodec(hex, pad, width), expected);
    }

    void parcaAl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // Parts count from 0, so index 1 of "a;b;c" is "b".
        QTest::newRow("middle") << "a;b;c"
                                << ";" << 1 << "b";
        // An index past the last part and a negative index both give an empty text. So does an
        // empty part, so the caller cannot tell these cases apart.
        QTest::newRow("past the end") << "a;b;c"
                                      << ";" << 3 << "";
        QTest::newRow("negative") << "a;b;c"
                                  << ";" << -1 << "";
        QTest::newRow("empty part") << "a;;c"
                                    << ";" << 1 << "";
        // "\r\n" splits like one separator: the parts are a, b, c, so index 2 is "c".
        QTest::newRow("line breaks split too") << "a\r\nb;c"
                                               << ";" << 2 << "c";
        QTest::newRow("longer separator") << "10::20::30"
                                          << "::" << 2 << "30";
    }
    void parcaAl()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(ParcaAl(text, separator, index), expected);
    }

    void parcaSayisi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // A separator at the end adds no part, one at the start does: ";a" has two parts, ";"
        // alone has one and "" has none.
        QTest::newRow("final separator adds nothing") << "a;b;" << 2;
        QTest::newRow("three") << "a;b;c" << 3;
        QTest::newRow("leading separator") << ";a" << 2;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("separator only") << ";" << 1;
    }
    void parcaSayisi()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(ParcaSayisi(text, QStringLiteral(";")), expected);
    }

    // The text form and the number form of one pass give the same card text. The
    // number form is the event's 32-bit integer, -1 where the text is not one.
    void kartMetni_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("kart");
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("00000");
        QTest::newRow("1") << QStringLiteral("1") << QStringLiteral("00001");
        QTest::newRow("504") << QStringLiteral("504") << QStringLiteral("00504");
        QTest::newRow("99999") << QStringLiteral("99999") << QStringLiteral("99999");
        QTest::newRow("100000: son beş") << QStringLiteral("100000") << QStringLiteral("00000");
        QTest::newRow("altı hane") << QStringLiteral("123456") << QStringLiteral("23456");
        QTest::newRow("32 bitin en büyüğü") << QStringLiteral("2147483647") << QStringLiteral("83647");
        // 2147483648 is one past the largest signed 32-bit value, so it has no card text, even
        // though it parses as a 64-bit number.
        QTest::newRow("32 bitin bir fazlası") << QStringLiteral("2147483648") << QStringLiteral("?????");
        QTest::newRow("4294967295") << QStringLiteral("4294967295") << QStringLiteral("?????");
        QTest::newRow("4294967296") << QStringLiteral("4294967296") << QStringLiteral("?????");
        QTest::newRow("64 biti aşan") << QStringLiteral("9223372036854775808") << QStringLiteral("?????");
        QTest::newRow("negatif") << QStringLiteral("-3") << QStringLiteral("?????");
        QTest::newRow("32 bitin en küçüğü") << QStringLiteral("-2147483648") << QStringLiteral("?????");
        QTest::newRow("sayı değil") << QStringLiteral("12a") << QStringLiteral("?????");
        QTest::newRow("boş") << QString() << QStringLiteral("?????");
    }
    void kartMetni()
    {
        QFETCH(QString, metin);
        QFETCH(QString, kart);
        QCOMPARE(::kartMetni(metin), kart);
        bool sayi = false;
        const int olaydaki = metin.toInt(&sayi);
        QCOMPARE(::kartMetni(qint64(sayi ? olaydaki : -1)), kart);
        // Where the text fits 64 bits, the qint64 form must agree too. This catches values above
        // the 32-bit range that the toInt path turned into -1.
        const qint64 genis = metin.toLongLong(&sayi);
        if (sayi)
            QCOMPARE(::kartMetni(genis), kart);
    }

    // A card number typed as printed is stored as the terminal that reads the card
    // sends it: "terminal" is what a network (five digits) or a serial terminal (ten
    // digits) makes of the same card, empty where the text is no card number to them.
    void kartnoBicimi_data()
    {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QString>("saklanan");
        QTest::addColumn<QString>("terminal");
        // Up to five digits are filled with zeros to five places, the same text kartMetni gives
        // for the number.
        QTest::newRow("140") << QStringLiteral("140") << QStringLiteral("00140") << ::kartMetni(140);
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("00000") << ::kartMetni(0);
        QTest::newRow("five digits stay") << QStringLiteral("00140") << QStringLiteral("00140") << ::kartMetni(140);
        QTest::newRow("99999") << QStringLiteral("99999") << QStringLiteral("99999") << ::kartMetni(99999);
        // Blanks around the number are dropped before it is judged.
        QTest::newRow("blanks around") << QStringLiteral(" 504 ") << QStringLiteral("00504") << ::kartMetni(504);
        // Six to ten digits take the serial form, ten places filled with zeros.
        QTest::newRow("six digits: serial")
            << QStringLiteral("123456") << QStringLiteral("0000123456") << ::SayiYaz(10, 0, 1, true, 123456);
        // A nine-digit number is stored as the ten-place decimal that hextodec makes of the card's
        // hex: 0x12345678 is 305419896.
        QTest::newRow("nine digits") << QStringLiteral("305419896") << QStringLiteral("0305419896")
                                     << ::hextodec(QStringLiteral("12345678"), QStringLiteral("0"), 10);
        QTest::newRow("ten digits stay") << QStringLiteral("0000000140") << QStringLiteral("0000000140")
                                         << ::SayiYaz(10, 0, 1, true, 140);
        // Longer numbers, letters, a sign or an inner blank are stored as typed, and no terminal
        // form is compared.
        QTest::newRow("longer stays") << QStringLiteral("123456789012") << QStringLiteral("123456789012") << QString();
        QTest::newRow("letters stay") << QStringLiteral("A140") << QStringLiteral("A140") << QString();
        QTest::newRow("sign stays") << QStringLiteral("-140") << QStringLiteral("-140") << QString();
        QTest::newRow("inner blank stays") << QStringLiteral("1 40") << QStringLiteral("1 40") << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void kartnoBicimi()
    {
        QFETCH(QString, yazilan);
        QFETCH(QString, saklanan);
        QFETCH(QString, terminal);
        QCOMPARE(::kartnoBicimi(yazilan), saklanan);
        // Formatting the stored form again must leave it unchanged, so records can be formatted
        // more than once.
        QCOMPARE(::kartnoBicimi(saklanan), saklanan);
        if (!terminal.isEmpty())
            QCOMPARE(saklanan, terminal);
    }
};

QTEST_GUILESS_MAIN(TestMetin)
#include "tst_metin.moc"
