/*
 * Checks, in data-driven Qt Test cases, two helpers that need no terminal or database:
 * ekranSatirlari, which turns a verdict, a card and a name into the four lines a terminal shows,
 * and PanelAyarlari::oku, which reads a settings file. Each _data function fills rows, and the
 * test of the same name fetches their columns by name.
 */
#include "inifile.h"
#include "logreader.h"
#include "panelayarlari.h"

#include <QTemporaryDir>
#include <QtTest>

// The texts and values the panel works out without a terminal or a database: the
// lines a terminal shows, the card text of a pass event, the settings.
class tst_PanelMetinleri : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ekranSatirlari_data()
    {
        QTest::addColumn<int>("izin");
        QTest::addColumn<QString>("kart");
        QTest::addColumn<QString>("isim");
        QTest::addColumn<QStringList>("satirlar");

        // In these rows a name gets (16 − length) / 2 leading spaces, rounded down: 8 letters give
        // 4 and 13 give 1. The card line always starts with five spaces, and the fourth line is
        // always empty.
        QTest::newRow("izinli, 8 harf: 4 boşluk")
            << 1 << QStringLiteral("00504") << QStringLiteral("Ali Veli")
            << QStringList{QStringLiteral("  İzin verildi  "), QStringLiteral("     00504"),
                           QStringLiteral("    Ali Veli"), QString()};
        // Verdicts 2 and 3 both give the refusal line, and only verdict 1 gives the permission
        // line.
        QTest::newRow("tanımsız kart: 1 boşluk")
            << 2 << QStringLiteral("77777") << QStringLiteral("Tanımsız Kart")
            << QStringList{QStringLiteral(" İzin verilmedi  "), QStringLiteral("     77777"),
                           QStringLiteral(" Tanımsız Kart"), QString()};
        QTest::newRow("14 harf: 1 boşluk") << 1 << QStringLiteral("1") << QStringLiteral("Ayşe Kömürcüoğ")
                                           << QStringList{QStringLiteral("  İzin verildi  "), QStringLiteral("     1"),
                                                          QStringLiteral(" Ayşe Kömürcüoğ"), QString()};
        // With 15 letters the sum rounds down to 0, so the name is not centred.
        QTest::newRow("15 harf: ortalanmaz")
            << 1 << QStringLiteral("1") << QStringLiteral("Ayşe Kömürcüoğl")
            << QStringList{QStringLiteral("  İzin verildi  "), QStringLiteral("     1"),
                           QStringLiteral("Ayşe Kömürcüoğl"), QString()};
        // The name is cut to its first 20 characters and the card to its first 10 (123456789012
        // becomes 1234567890). Names this long get no leading spaces.
        QTest::newRow("uzun ad 20'de, uzun kart 10'da kesilir")
            << 3 << QStringLiteral("123456789012") << QStringLiteral("Abdurrahman Kemalettin Öztürk")
            << QStringList{QStringLiteral(" İzin verilmedi  "), QStringLiteral("     1234567890"),
                           QStringLiteral("Abdurrahman Kemalett"), QString()};
        // An empty name still yields 16 / 2 = 8 spaces, not an empty line.
        QTest::newRow("boş ad: 8 boşluk")
            << 1 << QStringLiteral("00001") << QString()
            << QStringList{QStringLiteral("  İzin verildi  "), QStringLiteral("     00001"),
                           QString(8, QLatin1Char(' ')), QString()};
    }
    void ekranSatirlari()
    {
        QFETCH(int, izin);
        QFETCH(QString, kart);
        QFETCH(QString, isim);
        QFETCH(QStringList, satirlar);
        QCOMPARE(::ekranSatirlari(izin, kart, isim), satirlar);
    }

    void ayarlar_data()
    {
        QTest::addColumn<QString>("dosya");
        QTest::addColumn<int>("tetik");
        QTest::addColumn<int>("izinli");
        QTest::addColumn<int>("izinsiz");
        QTest::addColumn<bool>("kapiKontrol");
        QTest::addColumn<int>("ekCikis");
        QTest::addColumn<bool>("kaydet");
        QTest::addColumn<int>("port");

        QTest::newRow("boş dosya: varsayılanlar") << QString() << 30 << 0 << 2 << false << 20 << false << 3306;
        QTest::newRow("hepsi") << QStringLiteral(
            "[ayarlar]\ntetiksuresi=12\nizinlises=5\nizinsizses=6\ngiriskontrol=2\n"
            "ekcikissaat=45\nizinsizlerikaydet=1\n[login]\nport=3391\n")
                               << 12 << 5 << 6 << true << 45 << true << 3391;
        // A value that is not a number, even an empty one, falls back to the same default as a
        // missing key.
        QTest::newRow("sayı olmayanlar") << QStringLiteral("[ayarlar]\ntetiksuresi=uzun\nizinlises=x\nizinsizses=\n")
                                         << 30 << 0 << 2 << false << 20 << false << 3306;
        // Sounds are kept in one unsigned byte: 258 wraps to 258 − 256 = 2, and −1 to 255.
        QTest::newRow("ses bir bayt") << QStringLiteral("[ayarlar]\nizinlises=258\nizinsizses=-1\n") << 30 << 2 << 255
                                      << false << 20 << false << 3306;
        // "01" does not switch recording on, and giriskontrol=1 leaves the door check off, while 2
        // in "hepsi" switched it on.
        QTest::newRow("kayıt yalnız tam 1") << QStringLiteral("[ayarlar]\nizinsizlerikaydet=01\ngiriskontrol=1\n") << 30
                                            << 0 << 2 << false << 20 << false << 3306;
    }
    void ayarlar()
    {
        QFETCH(QString, dosya);
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("Sorvani.ini"));
        QFile f(yol);
        // The file is written and closed before it is read, so the reader sees all its bytes. An
        // empty QString writes an empty file.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dosya.toUtf8());
        f.close();
        const PanelAyarlari a = PanelAyarlari::oku(IniFile(yol));
        QTEST(a.tetikSuresi, "tetik");
        QTEST(int(a.izinliSes), "izinli");
        QTEST(int(a.izinsizSes), "izinsiz");
        QTEST(a.engine.kapiKontrol, "kapiKontrol");
        QTEST(a.engine.ekCikisSaat, "ekCikis");
        QTEST(a.engine.izinsizleriKaydet, "kaydet");
        QTEST(a.login.port, "port");
        // No row sets these, so they are checked as fixed defaults in every case.
        QCOMPARE(a.login.user, QStringLiteral("root"));
        QCOMPARE(a.login.database, QStringLiteral("sorvani"));
    }
};

QTEST_GUILESS_MAIN(tst_PanelMetinleri)
#include "tst_panelmetinleri.moc"
