/*
 * Tests the grid exports against one small table. The table holds a number, a text that needs
 * escaping, a date, a time formatted as hours and minutes, and a hidden column. The same
 * QTableView is written as a spreadsheet, HTML, text and XML, and each file is read back. The
 * spreadsheet is checked in the XML inside its archive, extracted with the unzip program. Further
 * cases cover grouped tree rows, file extensions, the save dialog path, unwritable paths and
 * printing. init() rebuilds the model before every case, so rows that one case adds do not reach
 * the next.
 */
#include "filedialogs.h"
#include "grid.h"
#include "gridexport.h"
#include "gridprint.h"
#include "gridtable.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QtTest>

// A small grid: a number, a text with characters that need escaping, a date, a time
// shown as hours and minutes, and a hidden column that no export may show.
class TestGridExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void spreadsheet();
    void html();
    void text();
    void xml();
    void groupsExpanded();
    void extensionPutOnName_data();
    void extensionPutOnName();
    void dialogCancelledOrEmptyGridWritesNothing();
    void unwritableFileIsAnError();
    void printOnLetterWithMargins();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    static QByteArray unzip(const QString &file, const QString &member);

    QTemporaryDir m_dir;
    QStandardItemModel m_model;
    QTableView m_view;
};

void TestGridExport::init()
{
    m_model.clear();
    m_model.setHorizontalHeaderLabels({QStringLiteral("S.No"), QStringLiteral("Personel Adı Soyadı"),
                                       QStringLiteral("Tarih"), QStringLiteral("Saat"), QStringLiteral("Gizli")});
    // FormatRole on column 3 asks for hours and minutes, so 09:41:30 shows as 09:41 in the text
    // formats.
    m_model.setHeaderData(3, Qt::Horizontal, QStringLiteral("hh:mm"), Grid::FormatRole);
    const QList<QVariantList> rows = {
        {7, QStringLiteral("Ayşe <Öz> & \"Şen\""), QDate(2024, 3, 5), QTime(9, 41, 30), QStringLiteral("x")},
        {12, QStringLiteral("İsmail Çelik"), QDate(2024, 12, 31), QTime(23, 5), QStringLiteral("y")},
        {13, QStringLiteral("Bekir"), QVariant(), QVariant(), QStringLiteral("z")},
    };
    for (const QVariantList &values : rows) {
        QList<QStandardItem *> items;
        for (const QVariant &v : values) {
            auto *item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            items << item;
        }
        m_model.appendRow(items);
    }
    m_view.setModel(&m_model);
    // Column 4 is hidden on the view only; the model still has it, so each export must take the
    // view's visibility into account.
    m_view.setColumnHidden(4, true);
}

QByteArray TestGridExport::unzip(const QString &file, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    // A timeout yields an empty array, which the callers' checks then catch.
    if (!p.waitForFinished(10000))
        return {};
    return p.readAllStandardOutput();
}

void TestGridExport::spreadsheet()
{
    const QString file = path(QStringLiteral("grid.xlsx"));
    GridExport::write(&m_view, GridExport::Kind::Spreadsheet, file);
    const QByteArray sheet = unzip(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString strings = QString::fromUtf8(unzip(file, QStringLiteral("xl/sharedStrings.xml")));
    // Row 1 holds the captions, so the first data row is row 2.
    QVERIFY2(!sheet.isEmpty(), "the workbook has no first sheet");

    // Captions are plain strings and go into the shared-strings part.
    for (const char *caption : {"S.No", "Personel Adı Soyadı", "Tarih", "Saat"})
        QVERIFY2(strings.contains(QString::fromUtf8(caption)), caption);
    QVERIFY(!strings.contains(QLatin1String("Gizli")));
    // In shared strings only < > & are escaped; the double quotes stay literal.
    QVERIFY(strings.contains(QStringLiteral("Ayşe &lt;Öz&gt; &amp; \"Şen\"")));
    QVERIFY(strings.contains(QStringLiteral("İsmail Çelik")));

    // Numbers, dates and times are numeric cells (a date is its serial day, a time the
    // fraction of a day), texts are shared strings; nothing of the hidden column.
    QVERIFY(sheet.contains("<c r=\"A2\"><v>7</v></c>") || sheet.contains("<c r=\"A2\" s=\"0\"><v>7</v></c>"));
    QVERIFY(sheet.contains("<c r=\"B2\" t=\"s\">"));
    // 45356 is 5 March 2024 as a serial day in the usual 1900 date system.
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"\\d+\"><v>45356</v></c>"))
                .match(QString::fromUtf8(sheet))
                .hasMatch());
    // The seconds are kept: (9·3600 + 41·60 + 30) / 86400 = 34890 / 86400 = 0.40381944…, although
    // the cell shows hh:mm.
    QVERIFY(QRegularExpression(QStringLiteral("<c r=\"D2\" s=\"\\d+\"><v>0\\.40381944"))
                .match(QString::fromUtf8(sheet))
                .hasMatch());
    // No cell reference in column E may exist, so the hidden column is left out rather than
    // written blank.
    QVERIFY(!sheet.contains("r=\"E"));
    QVERIFY(sheet.contains("<c r=\"A4\"><v>13</v></c>"));
    QVERIFY(!sheet.contains("r=\"C4\"")); // an empty date stays an empty cell
    const QByteArray styles = unzip(file, QStringLiteral("xl/styles.xml"));
    // The date and time columns get number formats in the style sheet.
    QVERIFY(styles.contains("formatCode=\"dd.mm.yyyy\""));
    QVERIFY(styles.contains("formatCode=\"hh:mm\""));
}

void TestGridExport::html()
{
    const QString file = path(QStringLiteral("grid.html"));
    GridExport::write(&m_view, GridExport::Kind::Html, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The header row has only the four visible captions.
    QVERIFY(html.contains(QStringLiteral("<th>S.No</th><th>Personel Adı Soyadı</th><th>Tarih</th><th>Saat</th></tr>")));
    QVERIFY(html.contains(QStringLiteral(
        "<tr><td>7</td><td>Ayşe &lt;Öz&gt; &amp; &quot;Şen&quot;</td><td>05.03.2024</td><td>09:41</td></tr>")));
    // One header row plus three data rows.
    QCOMPARE(html.count(QStringLiteral("<tr>")), 4);
    QVERIFY(!html.contains(QLatin1String("Gizli")));
}

void TestGridExport::text()
{
    const QString file = path(QStringLiteral("grid.txt"));
    GridExport::write(&m_view, GridExport::Kind::Text, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines,
             QStringList({QStringLiteral("S.No\tPersonel Adı Soyadı\tTarih\tSaat"),
                          QStringLiteral("7\tAyşe <Öz> & \"Şen\"\t05.03.2024\t09:41"),
                          QStringLiteral("12\tİsmail Çelik\t31.12.2024\t23:05"), QStringLiteral("13\tBekir\t\t")}));
}

void TestGridExport::xml()
{
    const QString file = path(QStringLiteral("grid.xml"));
    GridExport::write(&m_view, GridExport::Kind::Xml, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QStringList columns;
    QList<QStringList> rows;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("column"))
            columns << xml.readElementText();
        else if (xml.name() == QLatin1String("row"))
            rows << QStringList();
        else if (xml.name() == QLatin1String("cell"))
            rows.last() << xml.readElementText();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Four columns because the hidden one is left out; three rows because the header is not a row
    // element.
    QCOMPARE(columns.size(), 4);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.first(), QStringList({QStringLiteral("7"), QStringLiteral("Ayşe <Öz> & \"Şen\""),
                                        QStringLiteral("05.03.2024"), QStringLiteral("09:41")}));
}

void TestGridExport::groupsExpanded()
{
    // A grid grouped by department: each group row, then its rows.
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Ad"), QStringLiteral("Kesinti")});
    for (const char *group : {"Üretim", "Depo"}) {
        auto *g = new QStandardItem(QString::fromUtf8(group));
        for (int i = 1; i <= 2; ++i)
            g->appendRow({new QStandardItem(QStringLiteral("%1 %2").arg(QString::fromUtf8(group)).arg(i)),
                          new QStandardItem(QString::number(i * 1.5))});
        model.appendRow({g, new QStandardItem});
    }
    QTreeView view;
    // Collapsed on screen: GridTable::fromView() must still walk every child.
    view.setModel(&model); // collapsed on screen: the export still holds every row

    const GridTable table = GridTable::fromView(&view);
    // Two group rows plus four children is six rows; children sit at level 1.
    QCOMPARE(table.rows.size(), 6);
    QVERIFY(table.rows.at(0).group);
    QCOMPARE(table.text(table.rows.at(1), 0), QStringLiteral("Üretim 1"));
    QCOMPARE(table.rows.at(1).level, 1);

    const QString file = path(QStringLiteral("groups.xlsx"));
    GridExport::write(&view, GridExport::Kind::Spreadsheet, file);
    const QString strings = QString::fromUtf8(unzip(file, QStringLiteral("xl/sharedStrings.xml")));
    for (const char *name : {"Üretim", "Üretim 1", "Üretim 2", "Depo", "Depo 1", "Depo 2"})
        QVERIFY2(strings.contains(QStringLiteral(">%1<").arg(QString::fromUtf8(name))), name);
    const QByteArray sheet = unzip(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Only the four child rows get outline level 1; the group rows stay at the top level.
    QCOMPARE(sheet.count("outlineLevel=\"1\""), 4);
}

void TestGridExport::extensionPutOnName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spreadsheet") << int(GridExport::Kind::Spreadsheet) << "/a/rapor"
                                 << "/a/rapor.xlsx";
    // An existing extension of the right kind is kept in any letter case.
    QTest::newRow("already there") << int(GridExport::Kind::Spreadsheet) << "/a/rapor.XLSX"
                                   << "/a/rapor.XLSX";
    // For HTML, .htm counts as its own extension.
    QTest::newRow("htm kept") << int(GridExport::Kind::Html) << "/a/r.htm"
                              << "/a/r.htm";
    // .csv is not the text kind's extension, so .txt is added after it.
    QTest::newRow("text") << int(GridExport::Kind::Text) << "/a/r.csv"
                          << "/a/r.csv.txt";
    QTest::newRow("xml") << int(GridExport::Kind::Xml) << "/a/r"
                         << "/a/r.xml";
}

void TestGridExport::extensionPutOnName()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(GridExport::withExtension(name, GridExport::Kind(kind)), expected);
}

void TestGridExport::dialogCancelledOrEmptyGridWritesNothing()
{
    const QString folder = path(QStringLiteral("Documents/"));
    // An empty answer stands for a cancelled dialog, and the result is then empty.
    FileDialogs::queueAnswer(QString());
    QCOMPARE(GridExport::exportWithDialog(&m_view, GridExport::Kind::Text, folder), QString());

    FileDialogs::queueAnswer(path(QStringLiteral("chosen")));
    // The name the dialog returns gets the kind's extension before it is written.
    QCOMPARE(GridExport::exportWithDialog(&m_view, GridExport::Kind::Text, folder), path(QStringLiteral("chosen.txt")));
    QVERIFY(QFile::exists(path(QStringLiteral("chosen.txt"))));

    QStandardItemModel empty;
    QTableView view;
    view.setModel(&empty);
    FileDialogs::queueAnswer(path(QStringLiteral("never")));
    // A grid with no rows returns an empty result and creates no file, whatever answer is queued.
    QCOMPARE(GridExport::exportWithDialog(&view, GridExport::Kind::Text, folder), QString());
    QVERIFY(!QFile::exists(path(QStringLiteral("never.txt"))));
    FileDialogs::queueAnswer(QString()); // the unused answer is drained
    FileDialogs::saveFileName(nullptr, {}, {}, {});
}

void TestGridExport::unwritableFileIsAnError()
{
    for (GridExport::Kind kind :
         {GridExport::Kind::Spreadsheet, GridExport::Kind::Html, GridExport::Kind::Text, GridExport::Kind::Xml}) {
        // Every kind must throw when the target folder does not exist, rather than fail silently.
        QVERIFY_THROWS_EXCEPTION(GridExport::ExportError,
                                 GridExport::write(&m_view, kind, QStringLiteral("/nonexistent/folder/grid")));
    }
}

void TestGridExport::printOnLetterWithMargins()
{
    // With the three rows from init(), 203 rows must fill at least three pages.
    for (int i = 0; i < 200; ++i)
        m_model.appendRow({new QStandardItem(QString::number(100 + i)), new QStandardItem(QStringLiteral("Satır"))});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("grid.pdf")));
    const int pages = GridPrint::render(GridTable::fromView(&m_view), QStringLiteral("Personel Listesi"), &printer);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const QPageLayout layout = printer.pageLayout();
    QCOMPARE(layout.pageSize().id(), QPageSize::Letter);
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // 12.7 mm is half an inch on each side.
    QCOMPARE(margins, QMarginsF(12.7, 12.7, 12.7, 12.7));
    // More than 1000 bytes shows that something was actually drawn into the PDF.
    QVERIFY(QFileInfo(path(QStringLiteral("grid.pdf"))).size() > 1000);
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
