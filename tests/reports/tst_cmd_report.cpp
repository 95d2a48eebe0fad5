/*
 * Runs the command-line program's report subcommand as a child process against a test database
 * filled once for the whole case, and compares what it prints and its exit status. initTestCase
 * lays down one group window, two planned days, two cards and their visits. Each data row of
 * command passes its arguments through report, which puts "report" first, and then through run,
 * which strips the display variables before calling calistir. outWritesFiles uses the same data
 * and the shared temporary directory, then reads the written workbook and PDF back with two
 * outside programs.
 */
#include "deductionfixture.h"
#include "komutsatiri.h"
#include "testdatabase.h"

#include <QTemporaryDir>
#include <QtTest>

// `sorvani report`, run as a program against a test database, without a display.
class TestCmdReport : public QObject
{
    Q_OBJECT
private:
    // Built in initTestCase and reset in cleanupTestCase, so the database lives exactly as long as
    // the test case.
    std::unique_ptr<TestDatabase> m_db;
    // Holds the files outWritesFiles writes; one directory serves the whole object.
    QTemporaryDir m_dir;

    // As cron runs it: without a display.
    static KomutSonucu run(const QString &program, const QStringList &args)
    {
        // Copies the caller's environment and removes both display variables, so the child finds
        // no display; a report that needed one would fail here rather than under cron.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return calistir(program, args, env);
    }
    static KomutSonucu report(const QStringList &args)
    {
        // SORVANI_CLI is a build macro giving the program to run; the kind must follow "report"
        // directly, as the "no kind" row shows.
        return run(QStringLiteral(SORVANI_CLI), QStringList{QStringLiteral("report")} + args);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->writeSettings();
        DeductionFixture d(m_db->session());
        // Five minutes of each visit go free, so card 7's visit of 10:00 to 10:12 counts 7
        // minutes, and at its rate of 90 an hour that is 10,50.
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        d.plan(1, "2026-03-02", 1);
        d.plan(1, "2026-03-03", 1);
        d.person(4, "0000000004", "1", "60");
        d.person(7, "0000000007", "1", "90");
        // Card 4 keeps the fixture's name, which prints as "Ad Soyad"; only card 7 gets its own
        // name.
        m_db->session().exec(QStringLiteral("update personel_kartlari set adi='Ayşe', soyadi='Kaya' where id=7"));
        d.visit(4, "2026-03-02", "10:00", "10:15");
        d.visit(7, "2026-03-02", "10:00", "10:12");
        d.visit(7, "2026-03-03", "08:00", "09:10");
        // Four two-minute visits at 10:00, 11:00, 12:00 and 13:00 give card 4 four entries on
        // 03.03, one over the limit of 3 in the entries rows.
        for (int i = 0; i < 4; ++i)
            d.visit(4, "2026-03-03", QStringLiteral("1%1:00").arg(i), QStringLiteral("1%1:02").arg(i));
    }
    void cleanupTestCase() { m_db.reset(); }

    // Tab-separated rows as the grid shows them, the grouping columns first.
    void command_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Both ends are inclusive, so most rows cover the two planned days.
        const QStringList period{"--from", "2026-03-02", "--to", "2026-03-03"};
        // Card 7's second row: 08:00 to 09:10 is 70 minutes, less the free 5 is 01:05, and 65 ×
        // 1,50 = 97,50.
        QTest::newRow("detailed") << QStringList{"detailed"} + period + QStringList{"--ids", "7"} << 0
                                  << "Ayşe Kaya\t0000000007\t02.03.2026\t10:00\t10:12\t00:07\t10,50\n"
                                     "Ayşe Kaya\t0000000007\t03.03.2026\t08:00\t09:10\t01:05\t97,50\n"
                                  << "";
        // Card 7's amount is 7 + 65 = 72 counted minutes at 90 an hour, 108,00.
        QTest::newRow("general") << QStringList{"general"} + period << 0
                                 << "0000000004\tAd Soyad\t0:23\t13,00\n0000000007\tAyşe Kaya\t1:22\t108,00\n"
                                 << "";
        // Only card 4 on 03.03 passes the limit, with 4 entries and 1 over it; every other card
        // and day stays within 3 and is left out.
        QTest::newRow("entries over the limit")
            << QStringList{"entries", "--limit", "3"} + period << 0 << "03.03.2026\t0000000004\tAd Soyad\t4\t1\n"
            << "";
        // With --all-rows the card-days within the limit are listed too, with 0 over.
        QTest::newRow("entries, all rows")
            << QStringList{"entries", "--limit", "3", "--all-rows"} + period << 0
            << "02.03.2026\t0000000004\tAd Soyad\t1\t0\n02.03.2026\t0000000007\tAyşe Kaya\t1\t0\n"
               "03.03.2026\t0000000004\tAd Soyad\t4\t1\n03.03.2026\t0000000007\tAyşe Kaya\t1\t0\n"
            << "";
        // The trailing tabs are the empty company, department and section columns of cards without
        // codes.
        QTest::newRow("personnel, dates not needed") << QStringList{"personnel", "--ids", "4,7"} << 0
                                                     << "0000000004\tAd Soyad\t\t\t\n0000000007\tAyşe Kaya\t\t\t\n"
                                                     << "";
        // Each failing row exits with 1 and prints nothing on stdout; err holds only a distinctive
        // part of the message.
        QTest::newRow("no kind") << QStringList{"--from", "2026-03-02"} << 1 << ""
                                 << "report takes a kind first";
        QTest::newRow("no dates") << QStringList{"detailed"} << 1 << ""
                                  << "--from yyyy-mm-dd is required";
        QTest::newRow("end before start")
            << QStringList{"general", "--from", "2026-03-03", "--to", "2026-03-02"} << 1 << ""
            << "lies before";
        QTest::newRow("limit no number") << QStringList{"entries", "--limit", "üç"} + period << 1 << ""
                                         << "--limit üç is not a whole number";
        QTest::newRow("bad ids") << QStringList{"personnel", "--ids", "4;7"} << 1 << ""
                                 << "--ids takes card ids";
        // .xls is refused; the message names the four extensions that are accepted.
        QTest::newRow("unknown file kind") << QStringList{"personnel", "--out", "x.xls"} << 1 << ""
                                           << "ends in .xlsx, .pdf, .csv or .html";
    }

    void command()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const KomutSonucu r = report(args);
        QCOMPARE(r.out, out);
        // Matched as a substring, so a row need only give part of the message.
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(r.status, status);
    }

    // --out writes the kind its extension names: a workbook and a PDF, from cron.
    void outWritesFiles()
    {
        const QString xlsx = m_dir.filePath(QStringLiteral("genel.xlsx"));
        const QString pdf = m_dir.filePath(QStringLiteral("genel.pdf"));
        // The same general report runs twice, and only the extension of --out differs.
        for (const QString &f : {xlsx, pdf}) {
            const KomutSonucu r = report({"general", "--from", "2026-03-02", "--to", "2026-03-03", "--out", f});
            // Here success demands an empty stderr as well as status 0.
            QCOMPARE(r.err, QString());
            QCOMPARE(r.status, 0);
        }
        // READ_XLSX is a build macro naming a helper that prints each cell as kind:value; the
        // first line is the title cell.
        const KomutSonucu book = run(QStringLiteral(READ_XLSX), {xlsx});
        QCOMPARE(book.out.split(QLatin1Char('\n')).first(), QStringLiteral("text:Genel Bazda Kesinti Raporu"));
        // The duration cell carries the [h]:mm format, so its hours can pass 24, and the amount
        // carries a two-decimal number format.
        QVERIFY2(book.out.contains(
                     QStringLiteral("text:0000000007\ttext:Ayşe Kaya\tduration:01:22|[h]:mm\tnumber:108|#,##0.00")),
                 qPrintable(book.out));
        // With "-" as the output name, pdftotext writes the text to stdout; only the title is
        // checked.
        const KomutSonucu text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.out.contains(QStringLiteral("Genel Bazda Kesinti Raporu")), qPrintable(text.out));
    }
};

QTEST_GUILESS_MAIN(TestCmdReport)
#include "tst_cmd_report.moc"
