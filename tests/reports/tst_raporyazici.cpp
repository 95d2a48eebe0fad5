/*
 * Builds four report tables once from a seeded database and writes each through RaporYazici::yaz
 * to files in a temporary folder. It then checks the output by running an outside reader on the
 * file and comparing what the reader prints. The file's extension picks the format, so one table
 * is checked in turn as a workbook, a PDF, a CSV and an HTML page. initTestCase must run first,
 * because every other case reads the tables it fills. Person 7's name, with Turkish letters, a
 * comma and double quotes, shows how each format keeps, quotes or escapes text.
 */
#include "deductionfixture.h"
#include "gridexport.h"
#include "rapor.h"
#include "raporyazici.h"
#include "testdatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The report files, read back by the programs that read them: the workbook by a
// spreadsheet reader, the PDF by a PDF reader.
class TestRaporYazici : public QObject
{
    Q_OBJECT
private:
    // Seeded in initTestCase; each report table below is prepared from it once and reused by the
    // cases.
    TestDatabase m_db;
    // Every written file goes under this folder and is removed with it when the test object is
    // destroyed. The "yok" subfolder is never created in it, which is what makes a path unwritable
    // in unwritableFileIsTold.
    QTemporaryDir m_dir;
    // Detailed report of 2–3 March for everyone: person 4's one visit and person 7's three.
    RaporTablosu m_ayrintili;
    // Entry-count report of the same period and selection.
    RaporTablosu m_girisler;
    RaporTablosu m_genel;          // one person, 20 days of 115 minutes over at 70 an hour
    RaporTablosu m_ayrintiliKurus; // the same person's first day

    // Runs an outside program and returns its standard output. A reader that runs past 60 seconds,
    // crashes or exits with a non-zero code stops the whole test run and prints its standard
    // error, since no comparison could be made on its output.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }

    // A reader's output split into lines with empty ones dropped, so a trailing newline adds no
    // row.
    QStringList lines(const char *reader, const QString &name) const
    {
        return run(QString::fromLatin1(reader), {name}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        DeductionFixture d(m_db.session());
        // One window over the whole day; the expected figures follow from 5 minutes a day not
        // being counted. Person 4, at 60 an hour, spends 15 minutes, so 10 are over: 00:10 and
        // 10.00. Person 7, at 90 an hour, spends 12 on 2 March, so 7 are over: 00:07 and 10.50.
        d.window(1, 2, "00:00", "23:59", "00:05", 0);
        d.plan(1, "2026-03-02", 1);
        d.plan(1, "2026-03-03", 1);
        d.person(4, "0000000004", "1", "60");
        d.person(7, "0000000007", "1", "90");
        // A name that the workbook must keep as text, that the CSV must quote and that the HTML
        // must write with &quot;.
        m_db.session().exec(
            QStringLiteral("update personel_kartlari set adi='Çağrı', soyadi='Öz, \"Kısa\"' where id=7"));
        d.visit(4, "2026-03-02", "10:00", "10:15");
        d.visit(7, "2026-03-02", "10:00", "10:12");
        // 70 minutes, less the day's 5, leaves 65 over: 01:05, and 97.50 at 1.50 a minute. Adding
        // the 7 minutes of 2 March and the 5 of the next visit gives person 7 a total of 77
        // minutes, 01:17, and 115.50.
        d.visit(7, "2026-03-03", "08:00", "09:10");
        d.visit(7, "2026-03-03", "11:00", "11:05"); // the window's time is used up: all of it counts
        // One request, changed field by field for each report; the period runs from 2 to 3 March
        // inclusive.
        RaporIstegi i;
        i.tur = RaporTuru::Ayrintili;
        i.secim = Rapor::kTumu;
        i.tarihinden = QDate(2026, 3, 2);
        i.tarihine = QDate(2026, 3, 3);
        m_ayrintili = Rapor::hazirla(m_db.session(), {20, false}, i);
        // Same period and selection as the detailed report; only the kind and the flag change.
        i.tur = RaporTuru::GirisSayilari;
        i.sadeceLimitiAsanlar = false;
        m_girisler = Rapor::hazirla(m_db.session(), {20, false}, i);

        // A wage that gives no whole kuruş a minute, and more than a day of counted time.
        d.person(9, "0000000009", "1", "70");
        // Twenty days, 4 to 23 March inclusive, each with a plan and one two-hour visit. 120
        // minutes less 5 leaves 115, worth 115 × 70 / 60 = 134.1666…, which is shown as 134.17.
        for (QDate g(2026, 3, 4); g <= QDate(2026, 3, 23); g = g.addDays(1)) {
            d.plan(1, g.toString(Qt::ISODate), 1);
            d.visit(9, g.toString(Qt::ISODate), "10:00", "12:00");
        }
        i.tur = RaporTuru::Genel;
        i.secim = QStringLiteral("(\"9\")");
        i.tarihinden = QDate(2026, 3, 4);
        i.tarihine = QDate(2026, 3, 23);
        m_genel = Rapor::hazirla(m_db.session(), {20, false}, i);
        i.tur = RaporTuru::Ayrintili;
        // A one-day period of 4 March only.
        i.tarihine = i.tarihinden;
        m_ayrintiliKurus = Rapor::hazirla(m_db.session(), {20, false}, i);
    }

    // Title and period first; groups as bold headings; dates, times and amounts typed
    // in the grid's formats; the footers as numbers with their texts in the format.
    void workbookHoldsTheGridsCellsAndTypes()
    {
        // Each output line is one sheet row. Its cells are split by tabs and written as
        // kind:value|format, with "-" for an empty cell.
        const QString name = file(QStringLiteral("ayrintili.xlsx"));
        RaporYazici::yaz(m_ayrintili, name);
        const QStringList rows = run(QStringLiteral(READ_XLSX), {name}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each card's rows close with two equal footer rows, one for the card group and one for
        // the name group around it; the CSV case shows the same two levels.
        const QStringList expected{
            "text:Ayrıntılı Kesinti Raporu",
            "text:02.03.2026 Pazartesi ile 03.03.2026 Salı tarihleri arasındaki Ayrıntılı Kesinti Raporu",
            "text:Tarih\ttext:Giriş Saati\ttext:Çıkış Saati\ttext:Süre Aşımı\ttext:Kesinti",
            "text:Adı Soyadı : Ad Soyad",
            "text:Kart No : 0000000004",
            "date:2026-03-02|dd.mm.yyyy\ttime:10:00|hh:mm\ttime:10:15|hh:mm\tduration:00:10|[h]:mm\tnumber:10|#,##0.00",
            "-\t-\t-\tduration:00:10|\"Toplam: \"[hh]:mm\tnumber:10|\"Toplam: \"0.00",
            "-\t-\t-\tduration:00:10|\"Toplam: \"[hh]:mm\tnumber:10|\"Toplam: \"0.00",
            "text:Adı Soyadı : Çağrı Öz, \"Kısa\"",
            "text:Kart No : 0000000007",
            "date:2026-03-02|dd.mm.yyyy\ttime:10:00|hh:mm\ttime:10:12|hh:mm\tduration:00:07|[h]:mm\tnumber:10.5|#,##0."
            "00",
            "date:2026-03-03|dd.mm.yyyy\ttime:08:00|hh:mm\ttime:09:10|hh:mm\tduration:01:05|[h]:mm\tnumber:97.5|#,##0."
            "00",
            "date:2026-03-03|dd.mm.yyyy\ttime:11:00|hh:mm\ttime:11:05|hh:mm\tduration:00:05|[h]:mm\tnumber:7.5|#,##0."
            "00",
            "-\t-\t-\tduration:01:17|\"Toplam: \"[hh]:mm\tnumber:115.5|\"Toplam: \"0.00",
            "-\t-\t-\tduration:01:17|\"Toplam: \"[hh]:mm\tnumber:115.5|\"Toplam: \"0.00",
        };
        QCOMPARE(rows, expected);
    }

    // Integers stay integers; the footer row closes the sheet.
    void workbookOfEntryCounts()
    {
        const QString name = file(QStringLiteral("girisler.xlsx"));
        RaporYazici::yaz(m_girisler, name);
        const QStringList rows = run(QStringLiteral(READ_XLSX), {name}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // mid(3) skips the title, period and header rows. Days group the rows here, and the last
        // row is the sum over both days, 2 + 2 = 4.
        QCOMPARE(rows.mid(3), (QStringList{
                                  "text:Tarih : 02.03.2026",
                                  "text:0000000004\ttext:Ad Soyad\tnumber:1|0\tnumber:1|0",
                                  "text:0000000007\ttext:Çağrı Öz, \"Kısa\"\tnumber:1|0\tnumber:1|0",
                                  "-\t-\tnumber:2|\"Toplam: \"0\tnumber:2|\"Limit Aşımı Toplamı: \"0",
                                  "text:Tarih : 03.03.2026",
                                  "text:0000000007\ttext:Çağrı Öz, \"Kısa\"\tnumber:2|0\tnumber:2|0",
                                  "-\t-\tnumber:2|\"Toplam: \"0\tnumber:2|\"Limit Aşımı Toplamı: \"0",
                                  "-\ttext:Toplam:\tnumber:4|0\tnumber:4|0",
                              }));
    }

    void pdfHasTheTitleOnItsFirstPage()
    {
        const QString name = file(QStringLiteral("ayrintili.pdf"));
        // The same table as the first workbook, so its total appears here as text with the decimal
        // comma.
        RaporYazici::yaz(m_ayrintili, name);
        // pdftotext reads only page 1 (-f 1 -l 1), keeps the layout and writes to standard output
        // ("-").
        const QString text = run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                  QStringLiteral("-layout"), name, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Ayrıntılı Kesinti Raporu")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("02.03.2026 Pazartesi ile 03.03.2026 Salı")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Toplam: 115,50")), qPrintable(text));
        // pdfinfo prints the document's metadata and page size. The title is checked there too,
        // and the page must be US Letter.
        const QString info = run(QStringLiteral("pdfinfo"), {name});
        QVERIFY2(info.contains(QStringLiteral("Ayrıntılı Kesinti Raporu")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));
    }

    // Amounts to the kuruş with two decimals shown; counted time as a duration that
    // passes a day ("[h]:mm"), so that a spreadsheet sums both; the footer row carries
    // the sums.
    void workbookAmountsAndDurationsSum()
    {
        const QString genel = file(QStringLiteral("genel.xlsx"));
        RaporYazici::yaz(m_genel, genel);
        // mid(3) skips the title, period and header rows. The amount 2683.33 is 2300 counted
        // minutes at 70 an hour, rounded once; adding the twenty rounded 134.17 would give
        // 2683.40.
        QCOMPARE(lines(READ_XLSX, genel).mid(3),
                 (QStringList{"text:0000000009\ttext:Ad Soyad\tduration:40:00|[h]:mm\tnumber:2683.33|#,##0.00",
                              "-\ttext:Toplam:\tduration:40:00|[h]:mm\tnumber:2683.33|#,##0.00"}));
        const QString ayrintili = file(QStringLiteral("kurus.xlsx"));
        RaporYazici::yaz(m_ayrintiliKurus, ayrintili);
        // mid(5) also skips the name and card headings of the one group.
        QCOMPARE(lines(READ_XLSX, ayrintili).mid(5),
                 (QStringList{"date:2026-03-04|dd.mm.yyyy\ttime:10:00|hh:mm\ttime:12:00|hh:mm\tduration:01:55|[h]:mm\t"
                              "number:134.17|#,##0.00",
                              "-\t-\t-\tduration:01:55|\"Toplam: \"[hh]:mm\tnumber:134.17|\"Toplam: \"0.00",
                              "-\t-\t-\tduration:01:55|\"Toplam: \"[hh]:mm\tnumber:134.17|\"Toplam: \"0.00"}));
    }

    // Read by a CSV reader with ";" between fields: the rows read, grouping columns
    // first, quoted where a field holds a ";" or a quote; each group's sums under it
    // with the group's values, the footer row last; amounts with the decimal comma.
    void csvHoldsTheRowsAndSums_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        // The CSV reader prints each field separated by a tab, so a tab here stands for a ";" in
        // the file.
        QTest::newRow("entries") << "girisler"
                                 << QStringList{"Tarih\tKart No\tAdı Soyadı\tMiktar\tLimit Aşım Miktarı",
                                                "02.03.2026\t0000000004\tAd Soyad\t1\t1",
                                                "02.03.2026\t0000000007\tÇağrı Öz, \"Kısa\"\t1\t1",
                                                "02.03.2026\tToplam\t\t2\t2",
                                                "03.03.2026\t0000000007\tÇağrı Öz, \"Kısa\"\t2\t2",
                                                "03.03.2026\tToplam\t\t2\t2",
                                                "\t\tToplam:\t4\t4"};
        // Every row repeats the grouping columns. A card's sum row leaves the time columns empty,
        // and the name's sum row also leaves the card number empty.
        QTest::newRow("detailed") << "ayrintili"
                                  << QStringList{
                                         "Adı Soyadı\tKart No\tTarih\tGiriş Saati\tÇıkış Saati\tSüre Aşımı\tKesinti",
                                         "Ad Soyad\t0000000004\t02.03.2026\t10:00\t10:15\t00:10\t10,00",
                                         "Ad Soyad\t0000000004\tToplam\t\t\t00:10\t10,00",
                                         "Ad Soyad\t\tToplam\t\t\t00:10\t10,00",
                                         "Çağrı Öz, \"Kısa\"\t0000000007\t02.03.2026\t10:00\t10:12\t00:07\t10,50",
                                         "Çağrı Öz, \"Kısa\"\t0000000007\t03.03.2026\t08:00\t09:10\t01:05\t97,50",
                                         "Çağrı Öz, \"Kısa\"\t0000000007\t03.03.2026\t11:00\t11:05\t00:05\t7,50",
                                         "Çağrı Öz, \"Kısa\"\t0000000007\tToplam\t\t\t01:17\t115,50",
                                         "Çağrı Öz, \"Kısa\"\t\tToplam\t\t\t01:17\t115,50"};
        QTest::newRow("general") << "genel"
                                 << QStringList{"Kart No\tAdı Soyadı\tSüre Aşımı\tKesinti",
                                                "0000000009\tAd Soyad\t40:00\t2683,33", "\tToplam:\t40:00\t2683,33"};
    }
    void csvHoldsTheRowsAndSums()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        // Picks the table by the row's kind; any other kind takes the general report.
        const RaporTablosu &t = kind == QLatin1String("girisler")    ? m_girisler
                                : kind == QLatin1String("ayrintili") ? m_ayrintili
                                                                     : m_genel;
        const QString name = file(kind + QStringLiteral(".csv"));
        RaporYazici::yaz(t, name);
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must open with the UTF-8 byte order mark.
        QVERIFY(f.readAll().startsWith("\xEF\xBB\xBF"));
        QCOMPARE(lines(READ_CSV, name), expected);
    }

    void htmlCarriesTitleAndFooters()
    {
        const QString name = file(QStringLiteral("ayrintili.html"));
        RaporYazici::yaz(m_ayrintili, name);
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.contains(QStringLiteral("<h3>Ayrıntılı Kesinti Raporu<br>02.03.2026 Pazartesi")));
        QVERIFY(html.contains(QStringLiteral("<td class=\"r\">Toplam: 115,50</td>")));
        // The name's double quotes must be written as &quot; in the page.
        QVERIFY(html.contains(QStringLiteral("Çağrı Öz, &quot;Kısa&quot;")));
    }

    void fileKindByExtension_data()
    {
        // A known extension is kept as written, in any letter case. A name with no extension, or
        // with one the writer does not know, gets ".xlsx" appended.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("xlsx") << "a.xlsx"
                              << "a.xlsx";
        QTest::newRow("upper case") << "a.PDF"
                                    << "a.PDF";
        QTest::newRow("htm") << "a.htm"
                             << "a.htm";
        QTest::newRow("none") << "rapor"
                              << "rapor.xlsx";
        QTest::newRow("another") << "rapor.xls"
                                 << "rapor.xls.xlsx";
    }

    void fileKindByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QCOMPARE(RaporYazici::uzantili(name), written);
    }

    void unwritableFileIsTold_data()
    {
        QTest::addColumn<QString>("ext");
        for (const char *ext : {"xlsx", "pdf", "csv", "html"})
            QTest::newRow(ext) << QString::fromLatin1(ext);
    }

    void unwritableFileIsTold()
    {
        QFETCH(QString, ext);
        // The folder "yok" does not exist, so opening the file fails for every format.
        const QString name = file(QStringLiteral("yok/rapor.") + ext);
        QVERIFY_THROWS_EXCEPTION(GridExport::ExportError, RaporYazici::yaz(m_ayrintili, name));
        // A failed write must leave no file behind.
        QVERIFY(!QFile::exists(name));
    }
};

QTEST_MAIN(TestRaporYazici)
#include "tst_raporyazici.moc"
