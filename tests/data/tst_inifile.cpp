/*
 * Checks how settings are read from an ini file and how the ini reader and writer behave.
 * Ayarlar::read turns an IniFile into typed settings and falls back on defaults when the file or a
 * key is absent. Lenient number keys take their default on bad text, while strict ones throw
 * SettingsError. IniFile matches sections and keys without regard to case, trims blanks and
 * rewrites only the lines it sets. ProgramFolder::file is checked for finding a file whose name
 * differs only in case, inside the folder named by SORVANI_CONFIG_DIR.
 */
#include "ayarlar.h"
#include "inifile.h"
#include "programfolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object and every case writes into it. Most cases reuse the default
    // name, so each write replaces what the previous case left there.
    QTemporaryDir m_dir;

    // Opening with Truncate makes each call replace the whole file with the given text, stored as
    // UTF-8, before an IniFile is built over that path.
    IniFile write(const QString &text, const QString &name = QStringLiteral("sorvani.ini"))
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        f.close();
        return IniFile(m_dir.filePath(name));
    }

private Q_SLOTS:
    void defaultsWithoutFile()
    {
        // The path does not exist, so every value below must come from the built-in defaults.
        const Ayarlar a = Ayarlar::read(IniFile(m_dir.filePath(QStringLiteral("missing.ini"))));
        QCOMPARE(a.engine.kapiKontrol, false);
        QCOMPARE(a.engine.ekCikisSaat, 20);
        QCOMPARE(a.engine.izinsizleriKaydet, false);
        QCOMPARE(a.hareketSilLimit, 500);
        QCOMPARE(a.hareketSilSayi, 100);
        QCOMPARE(a.kotaAsimi, 0);
        QCOMPARE(a.tetikSuresi, 30);
        QCOMPARE(a.izinliSes, 0);
        QCOMPARE(a.izinsizSes, 2);
        QCOMPARE(a.elleMudahale, false);
        QCOMPARE(a.cihazKontrol, true);
        QCOMPARE(a.cihazModel, 0);
        QCOMPARE(a.comPort, QStringLiteral("1"));
        QCOMPARE(a.login.server, QStringLiteral("127.0.0.1"));
        QCOMPARE(a.login.port, 3306);
        QCOMPARE(a.login.user, QStringLiteral("root"));
        QCOMPARE(a.login.password, QStringLiteral("vuq"));
        QCOMPARE(a.login.database, QStringLiteral("sorvani"));
        QCOMPARE(a.pdks.database, QStringLiteral("rgonsvjc_4951"));
        QCOMPARE(a.pdks.password, QStringLiteral("vuq"));
        QCOMPARE(a.bordroAlani, QStringLiteral("199"));
        QCOMPARE(a.aktarilacakGun, QStringLiteral("30"));
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // kapiKontrol turns on only for the exact value 2; the values 1 and 3 and any text all
        // leave it off.
        QTest::newRow("giriskontrol 2 switches the check on") << "giriskontrol=2" << "kapi" << "1";
        QTest::newRow("giriskontrol 1 leaves it off") << "giriskontrol=1" << "kapi" << "0";
        QTest::newRow("giriskontrol 3 leaves it off") << "giriskontrol=3" << "kapi" << "0";
        QTest::newRow("giriskontrol text leaves it off") << "giriskontrol=iki" << "kapi" << "0";
        QTest::newRow("izinsizlerikaydet 1") << "izinsizlerikaydet=1" << "izinsiz" << "1";
        QTest::newRow("izinsizlerikaydet yes is off") << "izinsizlerikaydet=yes" << "izinsiz" << "0";
        // ' 1 ' reads as on, so the value is trimmed before it is converted. '1 1' is not a number
        // once trimmed, so it reads as off.
        QTest::newRow("izinsizlerikaydet ' 1 ' is on") << "izinsizlerikaydet= 1 " << "izinsiz" << "1";
        QTest::newRow("izinsizlerikaydet '1 1' is off") << "izinsizlerikaydet=1 1" << "izinsiz" << "0";
        QTest::newRow("tetiksuresi number") << "tetiksuresi=12" << "tetik" << "12";
        // Lenient number keys fall back on the same defaults the first case checks: 30, 2, 0 and
        // 500.
        QTest::newRow("tetiksuresi text gives 30") << "tetiksuresi=abc" << "tetik" << "30";
        QTest::newRow("izinsizses text gives 2") << "izinsizses=x" << "izinsizses" << "2";
        QTest::newRow("cihazmodel text gives 0") << "cihazmodel=EGS" << "model" << "0";
        QTest::newRow("HareketSilLimit number") << "HareketSilLimit=50" << "limit" << "50";
        QTest::newRow("HareketSilLimit text keeps default") << "HareketSilLimit=cok" << "limit" << "500";
        // The key is written in upper case and still sets ekCikisSaat.
        QTest::newRow("key names without regard to case") << "EKCIKISSAAT=45" << "ekcikis" << "45";
        QTest::newRow("CihazKontrol 0 is off") << "CihazKontrol=0" << "cihazkontrol" << "0";
        QTest::newRow("ElleMudahale 1 is on") << "ElleMudahale=1" << "elle" << "1";
    }

    void conversions()
    {
        QFETCH(QString, line);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // Each row writes a one-key file under an upper-case [AYARLAR] header, so the section name
        // must also match without regard to case.
        const Ayarlar a = Ayarlar::read(write(QStringLiteral("[AYARLAR]\n") + line + QLatin1Char('\n')));
        // Maps the row's short field name to the value that was read. The bools become 0 or 1, so
        // one integer comparison covers every field.
        const QHash<QString, int> got = {
            {QStringLiteral("kapi"), a.engine.kapiKontrol},
            {QStringLiteral("izinsiz"), a.engine.izinsizleriKaydet},
            {QStringLiteral("tetik"), a.tetikSuresi},
            {QStringLiteral("izinsizses"), a.izinsizSes},
            {QStringLiteral("model"), a.cihazModel},
            {QStringLiteral("limit"), a.hareketSilLimit},
            {QStringLiteral("ekcikis"), a.engine.ekCikisSaat},
            {QStringLiteral("cihazkontrol"), a.cihazKontrol},
            {QStringLiteral("elle"), a.elleMudahale},
        };
        QCOMPARE(QString::number(got.value(field)), expected);
    }

    void nonNumericStrictKeysFail_data()
    {
        QTest::addColumn<QString>("line");
        // Unlike the keys above, these keys refuse text and throw. An empty value counts as not a
        // number.
        QTest::newRow("kotaasimi") << "kotaasimi=evet";
        QTest::newRow("ekcikissaat") << "ekcikissaat=20dk";
        QTest::newRow("empty ekcikissaat") << "ekcikissaat=";
    }

    void nonNumericStrictKeysFail()
    {
        QFETCH(QString, line);
        // The header is in lower case and the line has no final newline, so a last line without
        // one is still read.
        QVERIFY_THROWS_EXCEPTION(SettingsError, Ayarlar::read(write(QStringLiteral("[ayarlar]\n") + line)));
    }

    void brokenLinesAreIgnored()
    {
        // Lines without '=', an unclosed header and a line with an empty key are skipped. The bad
        // line between user and password does not end the [login] section. The value runs from the
        // first '=' to the end of the line.
        const IniFile ini = write(QStringLiteral("garbage line\n[login\n=nokey\n[login]\nuser=ali\nnot a key\n"
                                                 "password=a=b;c \"q\" %x\n[ayarlar]\nekcikissaat=25\n"));
        const Ayarlar a = Ayarlar::read(ini);
        QCOMPARE(a.login.user, QStringLiteral("ali"));
        QCOMPARE(a.login.password, QStringLiteral("a=b;c \"q\" %x")); // raw text to the end of the line
        QCOMPARE(a.engine.ekCikisSaat, 25);
    }

    // Blanks around keys and values, as hand-edited files have them, are no part of them.
    void blanksAroundKeysAndValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("around =") << "server = 127.0.0.1" << "server" << "127.0.0.1";
        QTest::newRow("after the value") << "database=x " << "database" << "x";
        QTest::newRow("tabs and a leading blank") << " \tuser\t=\tali\t" << "user" << "ali";
        QTest::newRow("blanks inside the value stay") << "password = a b  c " << "password" << "a b  c";
        // A value of only blanks trims to an empty string. It still counts as present, so it is
        // returned instead of the default.
        QTest::newRow("only blanks") << "password=   " << "password" << "";
        // The carriage return before the newline is stripped along with the blanks, so files with
        // CRLF line ends read the same.
        QTest::newRow("Windows line end") << "server= db.local \r" << "server" << "db.local";
    }

    void blanksAroundKeysAndValues()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // A port line with blanks on both sides follows each row. It shows that the row's line
        // does not disturb the next one and that intValue trims as well.
        const IniFile ini = write(QStringLiteral("[login]\n") + line + QStringLiteral("\nport = 3392 \n"));
        // The section is asked for in upper case and still finds [login].
        QVERIFY(ini.contains(QStringLiteral("LOGIN"), key));
        QCOMPARE(ini.value(QStringLiteral("login"), key, QStringLiteral("default")), expected);
        QCOMPARE(ini.intValue(QStringLiteral("login"), QStringLiteral("port"), 0), 3392);
    }

    void writingKeepsOtherLines()
    {
        // The file has CRLF line ends, a comment, a blank line and a key written with blanks
        // around it.
        IniFile ini = write(
            QStringLiteral("; comment\r\n[login]\r\nuser = ali \r\n\r\n[PersonelEsitle]\r\n server = x \r\n"));
        // The section and key are found without regard to case. The old line is replaced in place,
        // written without blanks and with the key spelled as passed.
        ini.setValue(QStringLiteral("personelesitle"), QStringLiteral("SERVER"), QStringLiteral("pdks.local"));
        // A key new to an existing section is added after that section's last line.
        ini.setValue(QStringLiteral("personelesitle"), QStringLiteral("bordroalani"), QStringLiteral("205"));
        // A section that does not exist is added at the end, after a blank line. New lines also
        // get the file's CRLF line ends.
        ini.setValue(QStringLiteral("yeni"), QStringLiteral("a"), QStringLiteral("1"));
        QVERIFY(ini.save());
        QFile f(ini.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comment, the [login] lines with their blanks and the blank line all come back
        // unchanged.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("; comment\r\n[login]\r\nuser = ali \r\n\r\n[PersonelEsitle]\r\nSERVER=pdks.local\r\n"
                                "bordroalani=205\r\n\r\n[yeni]\r\na=1\r\n"));
    }

    void fileNamesWithoutRegardToCase()
    {
        QTemporaryDir dir;
        // ProgramFolder looks in the folder this variable names. The variable stays set for the
        // rest of the process.
        qputenv("SORVANI_CONFIG_DIR", dir.path().toUtf8());
        QFile f(dir.filePath(QStringLiteral("Sorvani.INI")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A lookup that differs only in case returns the name as it is on disk. A file that is not
        // there comes back under the asked name, joined to the folder.
        QCOMPARE(ProgramFolder::file(QStringLiteral("sorvani.ini")), dir.filePath(QStringLiteral("Sorvani.INI")));
        QCOMPARE(ProgramFolder::file(QStringLiteral("Log.ini")), dir.filePath(QStringLiteral("Log.ini")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
