/*
 * Drives the SQL console window through its actions, keys and accessors against a test database,
 * with one window per case over a data module that lasts across cases. initTestCase writes the
 * connection settings, makes the documents folder and starts the data module. init refills grup
 * with two rows, deletes the saved history and opens a fresh window; cleanup destroys it and fails
 * the case if any message box was shown. The helper run types the text, triggers the run action
 * and polls until the console stops, after which cases check the message box, the result tab and
 * the grid.
 */
#include "clock.h"
#include "datalar.h"
#include "dataset.h"
#include "filedialogs.h"
#include "inifile.h"
#include "messages.h"
#include "ozelsunucu.h"
#include "programfolder.h"
#include "sqlform.h"
#include "testdatabase.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QtTest>

// The SQL console's window over a data module of its own: running what is typed or
// selected, the message box, the result tab, stopping, the history keys, SQL files,
// exports and the table panel.
class TestSqlForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void tableListOnShow();
    void runs_data();
    void runs();
    void blankTextRunsNothing();
    void f9RunsTheSelection();
    void stopWhileTheWindowAnswers();
    void stopOnAFrozenServer();
    void endingAnOpenListing_data();
    void endingAnOpenListing();
    void historyKeys();
    void sqlFiles();
    void exportsEveryRow_data();
    void exportsEveryRow();
    void tablePanel();

private:
    // Sets the editor text, triggers the run action and polls up to 20 s for the console to stop;
    // if nothing starts, for example on blank text, it returns at once.
    void run(const QString &sql);
    void startDatalar();
    // The message box text, which every run outcome is written into.
    QString message() const { return m_form->HataText()->toPlainText(); }

    TestDatabase m_db;
    FixedClock m_clock;
    IniFile m_ini;
    // Each window is built on *m_datalar, so the window is always reset before it.
    // stopOnAFrozenServer leaves it null, and init then starts a new one.
    std::unique_ptr<Tdatalar> m_datalar;
    std::unique_ptr<TSQLform> m_form;
};

void TestSqlForm::initTestCase()
{
    // Qt Gui converts a large image in parts on Qt's global pool. Two pool threads pass
    // the pool's queue between them under Qt's own lock, which ThreadSanitizer cannot
    // see, in code that Debian's Qt Core has no symbol for, so no suppression could name
    // it; with one pool thread the only hand-over is the one the suppressions name
    // (QThreadPoolPrivate::enqueueTask).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    m_db.writeSettings();
    // The SQL files, history and export tests all write into this folder.
    QDir().mkpath(TSQLform::belgeKlasoru());
    m_ini = IniFile(ProgramFolder::file(QStringLiteral("sorvani.ini")));
    startDatalar();
}

void TestSqlForm::startDatalar()
{
    // Any error the data module reports becomes a failure of the current test instead of a dialog.
    m_datalar = std::make_unique<Tdatalar>(m_ini, m_clock, [](const QString &m) { QFAIL(qPrintable(m)); });
    QVERIFY(m_datalar->DataModuleCreate());
}

void TestSqlForm::init()
{
    if (!m_datalar)
        startDatalar(); // a test that used a data module of its own
    // After this, grup holds exactly rows 1 and 2, which the "2 adet" and "1 adet" counts in the
    // cases rely on.
    m_db.clear();
    m_db.session().exec(QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim'), (2, 'İdari')"));
    // Deleting the stored history means historyKeys starts from an empty history, whatever earlier
    // cases ran.
    QFile::remove(TSQLform::belgeKlasoru() + QStringLiteral("sql-gecmisi.json"));
    m_form = std::make_unique<TSQLform>(*m_datalar);
    m_form->show();
    // Key clicks and isVisible checks need the window actually exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Drops any messages shown while opening, so the check in cleanup covers only the case itself.
    Messages::takeShown();
}

void TestSqlForm::cleanup()
{
    // The window goes first, so anything it shows while closing is also caught by the check that
    // follows.
    m_form.reset();
    QCOMPARE(Messages::takeShown(), QStringList());
}

void TestSqlForm::cleanupTestCase()
{
    m_datalar.reset();
}

void TestSqlForm::run(const QString &sql)
{
    m_form->SQLText()->setPlainText(sql);
    m_form->calistir()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->console().isRunning(), 20000);
}

// Showing the window fills the table list; the editor tab is current and there is no selectable
// result yet.
void TestSqlForm::tableListOnShow()
{
    QAbstractItemModel *list = m_form->tablolar()->model();
    QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tablolar"));
    QStringList names;
    for (int r = 0; r < list->rowCount(); ++r)
        names << list->index(r, 0).data().toString();
    QVERIFY(names.contains(QStringLiteral("grup")));
    QVERIFY(names.contains(QStringLiteral("personel_kartlari")));
    QCOMPARE(m_form->sayfalar()->currentIndex(), 0);
    QVERIFY(!m_form->sonucSecilebilir());
}

void TestSqlForm::runs_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("headers");

    QTest::newRow("leading spaces") << "  select * from grup"
                                    << ""
                                    << "2 adet kayıt listelendi" << true << QStringList{"id", "aciklama"};
    // The expected count comes from the same query run directly, so it follows whatever the schema
    // holds.
    QTest::newRow("show tables")
        << "show tables"
        << "Tablo"
        << QStringLiteral("%1 adet kayıt listelendi").arg(m_db.session().select(QStringLiteral("show tables")).size())
        << true << QStringList{"Tablo"};
    // A surplus caption is ignored: two columns keep only "No" and "Ad".
    QTest::newRow("three captions for two") << "select id, aciklama from grup"
                                            << "No,Ad,Fazla"
                                            << "2 adet kayıt listelendi" << true << QStringList{"No", "Ad"};
    // Missing captions leave the remaining columns with their field names.
    QTest::newRow("one caption for two") << "select id, aciklama from grup"
                                         << "No"
                                         << "2 adet kayıt listelendi" << true << QStringList{"No", "aciklama"};
    // The message counts rows the update touched; setting a column to itself gives 0 here.
    QTest::newRow("update changing nothing") << "update grup set aciklama=aciklama"
                                             << ""
                                             << "0 adet kayıt işlem gördü" << false << QStringList{};
    QTest::newRow("delete") << "delete from grup where id=2"
                            << ""
                            << "1 adet kayıt işlem gördü" << false << QStringList{};
    // A failed statement shows the server's own error text and does not switch to the result tab.
    QTest::newRow("syntax error") << "selec * from grup"
                                  << ""
                                  << "You have an error in your SQL syntax" << false << QStringList{};
}

void TestSqlForm::runs()
{
    QFETCH(QString, sql);
    QFETCH(QString, captions);
    QFETCH(QString, message);
    QFETCH(bool, result);
    QFETCH(QStringList, headers);

    // Captions are read when the run starts, so they are set before it.
    m_form->Alanisimleri()->setPlainText(captions);
    run(sql);
    // Accepts the expected text anywhere in the message, because server errors carry more text
    // around the phrase.
    QVERIFY2(this->message().startsWith(message) || this->message().contains(message), qPrintable(this->message()));
    QCOMPARE(m_form->sonucSecilebilir(), result);
    // A listing switches to the result tab (1); anything else stays on, or returns to, the editor
    // tab (0).
    QCOMPARE(m_form->sayfalar()->currentIndex(), result ? 1 : 0);
    QAbstractItemModel *grid = m_form->sonucGrid()->model();
    if (result) {
        QCOMPARE(grid->columnCount(), headers.size());
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(grid->headerData(c, Qt::Horizontal).toString(), headers.at(c));
    }
    // No dialog, whatever the outcome (cleanup checks it).
}

void TestSqlForm::blankTextRunsNothing()
{
    run(QStringLiteral("select 1"));
    QVERIFY(m_form->sonucSecilebilir());
    m_form->SQLText()->setPlainText(QStringLiteral("  \n\t "));
    // Triggered directly rather than through run, since blank text must not start the console at
    // all.
    m_form->calistir()->trigger();
    QVERIFY(!m_form->console().isRunning());
    QCOMPARE(message(), QString());
    // The tab returns to the editor even though the grid below keeps the earlier one-row result.
    QCOMPARE(m_form->sayfalar()->currentIndex(), 0);
    QCOMPARE(m_form->sonucGrid()->model()->rowCount(), 1); // the last result stays
}

void TestSqlForm::f9RunsTheSelection()
{
    m_form->SQLText()->setPlainText(QStringLiteral("delete from grup;\nselect aciklama\nfrom grup where id=1"));
    QTextCursor c = m_form->SQLText()->textCursor();
    // "delete from grup;" is 17 characters plus the newline, so position 18 is the start of
    // "select". Selecting from there to the end leaves the delete out, and row 1 still reads
    // "Üretim".
    c.setPosition(18);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    m_form->SQLText()->setTextCursor(c);
    m_form->SQLText()->setFocus();
    QTest::keyClick(m_form->SQLText(), Qt::Key_F9);
    QTRY_VERIFY(!m_form->console().isRunning());
    QCOMPARE(message(), QStringLiteral("1 adet kayıt listelendi"));
    QCOMPARE(m_form->sonucGrid()->model()->index(0, 0).data().toString(), QStringLiteral("Üretim"));

    // Without a selection the whole text runs.
    c.clearSelection();
    m_form->SQLText()->setTextCursor(c);
    // The cursor no longer has a selection, so F9 runs the whole text and deletes both rows: "2
    // adet".
    m_form->SQLText()->setPlainText(QStringLiteral("delete from grup"));
    QTest::keyClick(m_form->SQLText(), Qt::Key_F9);
    QTRY_VERIFY(!m_form->console().isRunning());
    QCOMPARE(message(), QStringLiteral("2 adet kayıt işlem gördü"));
}

void TestSqlForm::stopWhileTheWindowAnswers()
{
    m_form->SQLText()->setPlainText(QStringLiteral("select sleep(10)"));
    m_form->calistir()->trigger();
    // The run is asynchronous: right after the trigger the console is running, and the run and
    // stop actions have swapped states.
    QVERIFY(m_form->console().isRunning());
    QVERIFY(!m_form->calistir()->isEnabled());
    QVERIFY(m_form->durdurKomutu()->isEnabled());
    // The window takes typing meanwhile.
    QTest::qWait(200);
    m_form->Alanisimleri()->setFocus();
    QTest::keyClicks(m_form->Alanisimleri(), QStringLiteral("Uyku"));
    QCOMPARE(m_form->Alanisimleri()->toPlainText(), QStringLiteral("Uyku"));
    // The message is written as the run's end is told, before this spy hears of it.
    QSignalSpy finished(&m_form->console(), &SqlConsole::finished);
    QElapsedTimer clock;
    clock.start();
    m_form->durdurKomutu()->trigger();
    // An 8 s limit is shorter than the 10 s sleep, so the finished signal can only come from the
    // stop.
    QVERIFY(finished.wait(8000));
    qInfo("stopped after %lld ms", clock.elapsed());
    QVERIFY(!m_form->console().isRunning());
    QCOMPARE(message(), QStringLiteral("Sorgu durduruldu."));
    QVERIFY(m_form->calistir()->isEnabled());
    QVERIFY(!m_form->durdurKomutu()->isEnabled());
}

void TestSqlForm::stopOnAFrozenServer()
{
    // The data module and the window on a server of this test alone. Declared before
    // the server, so that a failure ends the server first and lets them go.
    m_form.reset();
    m_datalar.reset();
    std::unique_ptr<Tdatalar> datalar;
    std::unique_ptr<TSQLform> form;
    OzelSunucu server;
    QVERIFY(server.kur());
    QVERIFY2(server.baslat(), qPrintable(server.hataKaydi()));
    server.veritabaniOlustur(QStringLiteral("sorvani"));
    // Settings for this server go to a separate ini file, so the shared sorvani.ini stays
    // unchanged.
    m_db.writeSettings(server.parametreler(QStringLiteral("sorvani")), {}, QStringLiteral("donuk.ini"));
    IniFile ini(ProgramFolder::file(QStringLiteral("donuk.ini")));
    datalar = std::make_unique<Tdatalar>(ini, m_clock, [](const QString &m) { QFAIL(qPrintable(m)); });
    QVERIFY(datalar->DataModuleCreate());
    form = std::make_unique<TSQLform>(*datalar);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    form->SQLText()->setPlainText(QStringLiteral("select sleep(30)"));
    form->calistir()->trigger();
    // Gives the sleep time to reach the server before it is frozen.
    QTest::qWait(300);
    server.dondur();
    form->durdurKomutu()->trigger();
    // A frozen server cannot answer the stop request, so the message reports failure; this polls
    // for up to 15 s.
    QTRY_VERIFY_WITH_TIMEOUT(form->HataText()->toPlainText().startsWith(QStringLiteral("Sorgu durdurulamadı")), 15000);
    qInfo("%s", qPrintable(form->HataText()->toPlainText()));
    // Still running: it may be tried again.
    QVERIFY(form->console().isRunning());
    QVERIFY(form->durdurKomutu()->isEnabled());

    // The program's end does not wait for the server.
    QElapsedTimer clock;
    clock.start();
    form.reset();
    qInfo("window gone after %lld ms", clock.elapsed());
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // The server is released before the data module goes; the window is already gone.
    server.coz();
    datalar.reset();
}

void TestSqlForm::endingAnOpenListing_data()
{
    QTest::addColumn<bool>("closing");
    QTest::newRow("Durdur") << false;
    QTest::newRow("closing the window") << true;
}

void TestSqlForm::endingAnOpenListing()
{
    QFETCH(bool, closing);
    // Counts server statements beginning with "select seq". This count query itself begins "select
    // count", so it never counts itself.
    auto onServer = [this] {
        return m_db.session()
            .select(QStringLiteral("select count(*) from information_schema.processlist where info like 'select seq%'"))
            .value(0, 0)
            .toInt();
    };
    // Two million rows are more than one batch, so only the first batch (500 rows) is read and the
    // statement stays open.
    run(QStringLiteral("select seq from seq_1_to_2000000"));
    QVERIFY(m_form->console().moreRows());
    QCOMPARE(onServer(), 1);
    // The trailing "+" in the footer marks unread rows.
    QCOMPARE(m_form->sonucAlti()->text(), QStringLiteral("500 kayıt+"));
    QCOMPARE(message(), QStringLiteral("500 adet kayıt listelendi\nKalan kayıtlar aşağı kaydırdıkça okunur."));
    QVERIFY(m_form->durdurKomutu()->isEnabled());

    // A console left with an open result must not hold the server's statement.
    if (closing)
        m_form->hide();
    else
        m_form->durdurKomutu()->trigger();
    QVERIFY(!m_form->console().moreRows());
    // Polled, because the server drops the statement after the console lets go of it.
    QTRY_COMPARE(onServer(), 0);
    // The rows already read stay in the grid; only the open listing is ended.
    QCOMPARE(m_form->sonucGrid()->model()->rowCount(), SqlConsole::kBatch);
    QCOMPARE(m_form->sonucAlti()->text(), QStringLiteral("500 kayıt"));
    QCOMPARE(message(), QStringLiteral("500 adet kayıt listelendi\nListeleme durduruldu."));
    QVERIFY(!m_form->durdurKomutu()->isEnabled());
}

void TestSqlForm::historyKeys()
{
    // Three runs fill the history, oldest first.
    for (const char *sql : {"select 1", "select 2", "update grup set aciklama=aciklama"})
        run(QString::fromLatin1(sql));
    QPlainTextEdit *text = m_form->SQLText();
    text->setPlainText(QStringLiteral("yazılan"));
    text->setFocus();
    // The first Ctrl+Up goes from the typed text to the newest entry; two more reach the oldest,
    // "select 1".
    QTest::keyClick(text, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(text->toPlainText(), QStringLiteral("update grup set aciklama=aciklama"));
    QTest::keyClick(text, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(text->toPlainText(), QStringLiteral("select 1"));
    QTest::keyClick(text, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(text->toPlainText(), QStringLiteral("select 2"));
    // Down from "select 2" gives the update, and one step past the newest brings back the unsaved
    // typed text "yazılan".
    QTest::keyClick(text, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(text->toPlainText(), QStringLiteral("yazılan"));

    // The history is kept in "Documents" for the next run of the program.
    m_form = std::make_unique<TSQLform>(*m_datalar);
    QTest::keyClick(m_form->SQLText(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(m_form->SQLText()->toPlainText(), QStringLiteral("update grup set aciklama=aciklama"));
}

void TestSqlForm::sqlFiles()
{
    const QString folder = TSQLform::belgeKlasoru();
    const QString file = folder + QStringLiteral("gruplar.sql");
    m_form->SQLText()->setPlainText(QStringLiteral("select *\nfrom grup -- 'İdari'"));
    // The queued answer stands in for the next file dialog, so no dialog opens.
    FileDialogs::queueAnswer(file);
    QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Saving writes UTF-8 and ends the text with a newline.
    QCOMPARE(QString::fromUtf8(written.readAll()), QStringLiteral("select *\nfrom grup -- 'İdari'\n"));

    QTest::keyClick(m_form.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_form->SQLText()->toPlainText(), QString());

    FileDialogs::queueAnswer(file);
    QTest::keyClick(m_form.get(), Qt::Key_O, Qt::ControlModifier);
    // The loaded text keeps the newline that saving added.
    QCOMPARE(m_form->SQLText()->toPlainText(), QStringLiteral("select *\nfrom grup -- 'İdari'\n"));

    // A cancelled dialog changes nothing.
    FileDialogs::queueAnswer({});
    QTest::keyClick(m_form.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(m_form.get(), Qt::Key_O, Qt::ControlModifier);
    // Ctrl+N cleared the editor and the cancelled open left it empty.
    QCOMPARE(m_form->SQLText()->toPlainText(), QString());
}

void TestSqlForm::exportsEveryRow_data()
{
    QTest::addColumn<GridExport::Kind>("kind");
    QTest::addColumn<QString>("lastLine");
    // The expected line for the last row, 1234, in each format.
    QTest::newRow("text") << GridExport::Kind::Text << "1234\tSatır";
    QTest::newRow("html") << GridExport::Kind::Html << "<tr><td>1234</td><td>Satır</td></tr>";
}

void TestSqlForm::exportsEveryRow()
{
    QFETCH(GridExport::Kind, kind);
    QFETCH(QString, lastLine);

    // Nothing to export: no dialog.
    m_form->Dosyayaaktar(m_form->sonucGrid(), kind);

    m_form->Alanisimleri()->setPlainText(QStringLiteral("Sıra,Yazı"));
    // 1234 rows are more than one 500-row batch, so unread rows remain after the run.
    run(QStringLiteral("select seq, 'Satır' from seq_1_to_1234"));
    QVERIFY(m_form->console().moreRows());
    const QString file = TSQLform::belgeKlasoru() + QStringLiteral("sonuc");
    // The name has no extension; withExtension adds the one that matches the kind.
    FileDialogs::queueAnswer(file);
    m_form->Dosyayaaktar(m_form->sonucGrid(), kind);
    QFile written(GridExport::withExtension(file, kind));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(written.readAll());
    QVERIFY(content.contains(QStringLiteral("Sıra")));
    // The last row in the file shows that the export read the unread rows first; the grid then
    // holds all 1234 and the listing is closed.
    QVERIFY(content.contains(lastLine));
    QCOMPARE(m_form->sonucGrid()->model()->rowCount(), 1234);
    QVERIFY(!m_form->console().moreRows());
}

void TestSqlForm::tablePanel()
{
    QVERIFY(!m_form->tabloPaneli()->isVisible());
    QTableView *list = m_form->tablolar();
    QModelIndex grup;
    // Finds the grup row by name, since the list order is not fixed here.
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        if (list->model()->index(r, 0).data().toString() == QLatin1String("grup"))
            grup = list->model()->index(r, 0);
    }
    QVERIFY(grup.isValid());
    list->setCurrentIndex(grup);
    // Opens the current list row in the table panel.
    m_form->tabloAc();
    QVERIFY(m_form->tabloPaneli()->isVisible());
    QAbstractItemModel *fields = m_form->alanlarGrid()->model();
    // The field grid describes the table's columns; its first column is headed "Field" and the
    // first field is id.
    QCOMPARE(fields->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Field"));
    QCOMPARE(fields->index(0, 0).data().toString(), QStringLiteral("id"));
    QCOMPARE(m_form->veriler()->rowCount(), 2);

    // Rows edited in the grid are written to the table.
    DataSet *rows = m_form->veriler();
    // The column is found by name through fieldIndex, not by position.
    QVERIFY(rows->setData(rows->index(0, rows->fieldIndex(QStringLiteral("aciklama"))), QStringLiteral("Yeni")));
    // post writes the edited row to the database, which the direct query below checks.
    rows->post();
    QCOMPARE(m_db.session().select(QStringLiteral("select aciklama from grup where id=1")).value(0, 0).toString(),
             QStringLiteral("Yeni"));

    // The table's rows export like the result's.
    const QString file = TSQLform::belgeKlasoru() + QStringLiteral("grup");
    FileDialogs::queueAnswer(file);
    m_form->Dosyayaaktar(m_form->verilerGrid(), GridExport::Kind::Xml);
    QVERIFY(QFile::exists(file + QStringLiteral(".xml")));

    // Closing the panel brings back the SQL editor.
    m_form->KapaButonClick();
    QVERIFY(!m_form->tabloPaneli()->isVisible());
    QVERIFY(m_form->SQLText()->isVisible());

    // A table dropped meanwhile: the general error box.
    m_db.session().exec(QStringLiteral("create table gecici (id int primary key)"));
    // Hiding and showing refills the table list, so the new table gecici appears in it.
    m_form->hide();
    m_form->show();
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        if (list->model()->index(r, 0).data().toString() == QLatin1String("gecici"))
            list->setCurrentIndex(list->model()->index(r, 0));
    }
    // The table is dropped after it was selected but before it is opened.
    m_db.session().exec(QStringLiteral("drop table gecici"));
    // Emitting the signal stands for a double click on the selected row.
    emit list->doubleClicked(list->currentIndex());
    const QStringList shown = Messages::takeShown();
    // Exactly one message, naming the table, and the panel stays closed; taking the messages also
    // keeps cleanup's check empty.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QStringLiteral("gecici")), qPrintable(shown.first()));
    QVERIFY(!m_form->tabloPaneli()->isVisible());
}

QTEST_MAIN(TestSqlForm)
#include "tst_sqlform.moc"
