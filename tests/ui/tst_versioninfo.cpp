/*
 * Tests VersiyonBilgisi, which reads an entry value from a text block placed anywhere in a file
 * between a start and an end marker. Each block holds a Translation line whose first four bytes
 * pick a StringFileInfo table, and the entry is read from that table. ownProgram reads the test
 * program's own block; files writes each test content to a temporary file and reads it back. Any
 * failure, from a missing file or block to a missing entry, gives an empty string.
 */
#include "versioninfo.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Put together at run time: this program carries a block of its own, and its
// constants must not look like another one.
const QByteArray kStart = QByteArray("\x01SORVANI-") + QByteArray("VERSIONINFO\x01\n");
const QByteArray kEnd = QByteArray("\x01SORVANI-") + QByteArray("VERSIONINFOEND\x01");

// Wraps block lines in both markers, giving one complete block.
QByteArray block(const QByteArray &lines)
{
    return kStart + lines + kEnd;
}

} // namespace

class TestVersionInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownProgram_data();
    void ownProgram();
    void files_data();
    void files();
    void missingFile();
};

void TestVersionInfo::ownProgram_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("FileVersion") << "FileVersion"
                                 << "5.2.0.10";
    QTest::newRow("FileDescription") << "FileDescription"
                                     << "Zentravo Sorvani Takip Sistemi";
    // An unknown entry, or one whose case differs, gives an empty string rather than an error.
    QTest::newRow("no such entry") << "Yok"
                                   << "";
    QTest::newRow("entry name is case-exact") << "fileversion"
                                              << "";
}

void TestVersionInfo::ownProgram()
{
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    QCOMPARE(VersiyonBilgisi(programDosyasi(), entry), expected);
}

void TestVersionInfo::files_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("version");

    // Zero bytes, text and 0xFF bytes around a block show that it is found at any offset inside
    // non-text content.
    const QByteArray binary = QByteArray(4096, '\0')
                              + "\x7f"
                                "ELF garbage"
                              + QByteArray(300, '\xff');
    const QByteArray good = block("\\VarFileInfo\\Translation=041F04E6\n"
                                  "\\StringFileInfo\\041f04e6\\FileVersion=1.2.3.4\n");
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("no block") << binary << "";
    QTest::newRow("block inside binary") << binary + good + binary << "1.2.3.4";
    // A start marker with no end marker after it gives no block at all.
    QTest::newRow("no end marker") << binary + kStart + "\\VarFileInfo\\Translation=041F04E6\n"
                                   << "";
    QTest::newRow("no translation") << block("\\StringFileInfo\\041f04e6\\FileVersion=1.2.3.4\n") << "";
    // "041F" is only two bytes, so no table can be chosen.
    QTest::newRow("translation shorter than 4 bytes")
        << block("\\VarFileInfo\\Translation=041F\n\\StringFileInfo\\041f04e6\\FileVersion=1.2.3.4\n") << "";
    // Only the first four bytes of the translation count, so the second table, "en", is read even
    // though it is listed later; the table name is written in lower case while the translation is
    // in upper case.
    QTest::newRow("first translation chooses the table") << block("\\VarFileInfo\\Translation=040904B0041F04E6\n"
                                                                  "\\StringFileInfo\\041f04e6\\FileVersion=tr\n"
                                                                  "\\StringFileInfo\\040904b0\\FileVersion=en\n")
                                                         << "en";
    QTest::newRow("empty value") << block("\\VarFileInfo\\Translation=041F04E6\n"
                                          "\\StringFileInfo\\041f04e6\\FileVersion=\n")
                                 << "";
    // The first block has no translation line, so it is passed over and the second one is read.
    QTest::newRow("malformed block skipped, later one read")
        << block("garbage line\n")
               + block("\\VarFileInfo\\Translation=041F04E6\n"
                       "\\StringFileInfo\\041f04e6\\FileVersion=9.9\n")
        << "9.9";
}

void TestVersionInfo::files()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, version);
    // The directory and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QCOMPARE(VersiyonBilgisi(path, QStringLiteral("FileVersion")), version);
    // No content here has a FileDescription entry, so it is always empty.
    QCOMPARE(VersiyonBilgisi(path, QStringLiteral("FileDescription")), QString());
}

void TestVersionInfo::missingFile()
{
    // A file that cannot be opened gives an empty string.
    QCOMPARE(VersiyonBilgisi(QStringLiteral("/nonexistent/program"), QStringLiteral("FileVersion")), QString());
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
