/*
 * Starts the management program in the test process through Program, against a TestDatabase, and
 * checks the main window it builds. It covers the start with and without a database, the live
 * movement grid with its refresh timer and trimming, and the commands and windows the form offers.
 * `init` clears the database and drains shown messages, and `cleanup` destroys the program before
 * checking that every queued box answer was used. Boxes are driven by answers queued in Messages,
 * whose shown texts the tests take and compare. Two tests run on an OzelSunucu, which they stop,
 * freeze and start again.
 */
#include "anaform.h"
#include "araclarform.h"
#include "ayarlarform.h"
#include "clock.h"
#include "database.h"
#include "datalar.h"
#include "geciskontrol.h"
#include "grid.h"
#include "gridtable.h"
#include "kapipenceresi.h"
#include "kodlar.h"
#include "messages.h"
#include "navigationbar.h"
#include "ozelsunucu.h"
#include "program.h"
#include "raporform.h"
#include "schema.h"
#include "testdatabase.h"
#include "thaw.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

// The management program started in this process against a database of its own: the
// start with and without a database, the live movement view, and leaving the program.
class TestAnaform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startConnected();
    void startWithoutDatabase();
    void startPage();
    void refreshSwitch_data();
    void refreshSwitch();
    void refreshAndTrim_data();
    void refreshAndTrim();
    void timerRefreshesTheView();
    void liveViewKeepsItsPlace();
    void gridShowsLookupsAndCaptions();
    void refusedPassesInWarningTone();
    void tabloyuTemizleRestartsNumbering();
    void nedenExplainsThePassAsOfItsTime();
    void tickFailureIsShownAndTimerGoesOn();
    void databaseRestartIsSurvived();
    void frozenServerDoesNotHoldTheWindow();
    void closeHidesToTray();
    void exitQuestion_data();
    void exitQuestion();
    void windowsByTypeAndDoorWindow_data();
    void windowsByTypeAndDoorWindow();
    void doorWindowOfFamily_data();
    void doorWindowOfFamily();
    void secondStartBringsFirstToFront();
    void reportCommandsOpenTheirKind_data();
    void reportCommandsOpenTheirKind();

private:
    // Writes the given settings text, builds the program and starts it. Returns null when `baslat`
    // fails.
    Tanaform *start(const QString &settings = {});
    // Looks only at actions parented directly to the main window. The first whose caption matches
    // exactly is returned, or null.
    QAction *action(const QString &caption) const;
    void insertMovements(int count);
    // The program on a server of the test alone, with the live view on; null when it
    // does not start.
    Tanaform *startOn(OzelSunucu &sunucu);
    // Opens its own "kurulum" connection to the test server for one insert, then closes it.
    static void insertMovement(OzelSunucu &sunucu, int kart);
    int count(const QString &sql) { return m_db.session().select(sql).value(0, 0).toInt(); }

    TestDatabase m_db;
    QString m_instance;
    std::unique_ptr<Program> m_program;
};

void TestAnaform::init()
{
    m_db.clear();
    // Programs started with the same instance name are refused as a second start (see
    // secondStartBringsFirstToFront). The process id keeps the name apart for each run.
    m_instance = QStringLiteral("tst_anaform-%1").arg(QCoreApplication::applicationPid());
    // Drops boxes shown by an earlier test, so each test starts counting from none.
    Messages::takeShown();
}

void TestAnaform::cleanup()
{
    // The program goes first. Then every answer the test queued must have been taken by a box,
    // else a box that was expected did not show.
    m_program.reset();
    QCOMPARE(Messages::queuedAnswers(), 0);
    // Removes the start page that startPage copies in, so later starts have none.
    QDir(m_db.folder() + QStringLiteral("root")).removeRecursively();
}

Tanaform *TestAnaform::start(const QString &settings)
{
    m_db.writeSettings(settings);
    m_program = std::make_unique<Program>(m_instance);
    if (!m_program->baslat())
        return nullptr;
    return m_program->anaform();
}

QAction *TestAnaform::action(const QString &caption) const
{
    for (QAction *a : m_program->anaform()->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        if (a->text() == caption)
            return a;
    }
    return nullptr;
}

void TestAnaform::insertMovements(int n)
{
    QStringList rows;
    // Cards from 10000 up, with names to match and today's date. All rows share terminal, door and
    // codes, and they go in as one multi-row insert.
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("('%1', 'Kişi %1', curdate(), curtime(), 1, 1, 1, 7)").arg(10000 + i);
    m_db.session().exec(QStringLiteral("insert into hareketler (kartno, isim, tarih, saat, cihaz, kapi, gecisdurum, "
                                       "durummesaj) values ")
                        + rows.join(QLatin1Char(',')));
}

void TestAnaform::startConnected()
{
    // Rows left before the start: the count of 0 below proves the start empties the log.
    insertMovements(3); // a movement log left from an earlier run
    Tanaform *form = start();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(form->bagli());
    QCOMPARE(form->windowTitle(), QStringLiteral("Zentravo Sorvani Takip Sistemi 5.2.0.10"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Zentravo Sorvani Takip"));
    QCOMPARE(form->size(), QSize(907, 713));
    QVERIFY(form->navigationBar()->isVisibleTo(form));
    QVERIFY(QDir(m_db.folder() + QStringLiteral("Documents")).exists());
    QVERIFY(Messages::takeShown().isEmpty());

    // The log starts empty at every start; the grid shows it with its captions.
    QCOMPARE(count(QStringLiteral("select count(*) from hareketler")), 0);
    QCOMPARE(form->v_Hareket()->model()->rowCount(), 0);

    // Exit commands and the about box work; windows not built yet stay disabled.
    for (const char *usable : {"Çıkış", "Programı Kapat", "Kapat", "Hakkında", "Tabloyu Temizle", "SQL İşlemleri",
                               "Kapılar", "Ayarlar", "Parametre Ayarları", "Personel", "Şirket Tanımları", "Araçlar",
                               "Program Ayarları", "Kesintileri PDKS'ye Aktar", "Personelleri Eşitle", "Raporlar"})
        QVERIFY2(action(QString::fromUtf8(usable))->isEnabled(), usable);
    for (const char *notYet : {"Yardım", "Güncelleme Modülü"})
        QVERIFY2(!action(QString::fromUtf8(notYet))->isEnabled(), notYet);
}

void TestAnaform::startWithoutDatabase()
{
    // Nothing listens on port 1.
    QFile ini(m_db.folder() + QStringLiteral("sorvani.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The settings are written by hand so the login points at a port where no server is listening.
    ini.write("[login]\nserver=127.0.0.1\nport=1\n");
    ini.close();
    // The answer for the connection's error box, which is the one box expected below.
    Messages::queueAnswer(QMessageBox::Ok); // the connection's error box
    m_program = std::make_unique<Program>(m_instance);
    // The start succeeds without a database: the window shows, unconnected.
    QVERIFY(m_program->baslat());
    Tanaform *form = m_program->anaform();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(!form->bagli());
    const QStringList shown = Messages::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.first().isEmpty());

    QVERIFY(!form->navigationBar()->isVisibleTo(form));
    QVERIFY(!form->v_Hareket()->model());
    QVERIFY(!form->tazelebox()->isEnabled());
    for (const char *usable : {"Çıkış", "Programı Kapat", "Kapat"})
        QVERIFY2(action(QString::fromUtf8(usable))->isEnabled(), usable);
    for (const char *off : {"Personel", "Ayarlar", "Kapılar", "Araçlar", "Raporlar", "Personel İşlemleri", "Hakkında",
                            "Tabloyu Temizle", "SQL İşlemleri"})
        QVERIFY2(!action(QString::fromUtf8(off))->isEnabled(), off);
    // Of the menus, only "Dosya" stays enabled.
    for (QAction *menu : form->menuBar()->actions())
        QCOMPARE(menu->isEnabled(), menu->text() == QLatin1String("Dosya"));

    // A tick while unconnected refreshes nothing and shows no box.
    form->HareketTimerTimer(); // nothing to refresh, nothing shown
    QVERIFY(Messages::takeShown().isEmpty());
}

void TestAnaform::startPage()
{
    // Missing: a plain text says so.
    Tanaform *form = start();
    // No root/index.htm in the program folder, so the window shows a plain text that says so.
    QVERIFY(form->html()->toPlainText().contains(QStringLiteral("Başlangıç sayfası bulunamadı")));
    // Ends the first program so the second start reads the folder anew.
    m_program.reset();

    // The page of the program folder.
    QDir().mkpath(m_db.folder() + QStringLiteral("root"));
    QVERIFY(QFile::copy(QStringLiteral(SORVANI_MANAGER_SOURCE "/root/index.htm"),
                        m_db.folder() + QStringLiteral("root/index.htm")));
    form = start();
    QCOMPARE(form->html()->documentTitle(), QStringLiteral("Zentravo Sorvani Takip Sistemi"));
    QVERIFY(form->html()->toPlainText().contains(QStringLiteral("Raporlar ve PDKS")));
}

void TestAnaform::refreshSwitch_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("ticked");
    // Without the setting, or with CihazKontrol=1, the box is unticked and the timer stopped. With
    // 0 it is ticked and the timer runs every 1000 ms.
    QTest::newRow("default: this program handles the terminals") << "" << false;
    QTest::newRow("CihazKontrol=1") << "[ayarlar]\nCihazKontrol=1" << false;
    QTest::newRow("CihazKontrol=0: the panel handles them") << "[ayarlar]\nCihazKontrol=0" << true;
}

void TestAnaform::refreshSwitch()
{
    QFETCH(QString, settings);
    QFETCH(bool, ticked);
    Tanaform *form = start(settings);
    QCOMPARE(form->tazelebox()->isChecked(), ticked);
    QCOMPARE(form->HareketTimer()->isActive(), ticked);
    QCOMPARE(form->HareketTimer()->interval(), 1000);

    // The box switches the timer both ways.
    form->tazelebox()->click();
    QCOMPARE(form->HareketTimer()->isActive(), !ticked);
    form->tazelebox()->click();
    QCOMPARE(form->HareketTimer()->isActive(), ticked);

    // Each return from the notification area repeats the display steps.
    form->tazelebox()->setChecked(!ticked);
    form->hide();
    form->oneGetir();
    QCOMPARE(form->tazelebox()->isChecked(), ticked);
}

void TestAnaform::refreshAndTrim_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("firstId");
    // The defaults keep 500 rows. 501 rows exceed the limit, the 100 oldest go and 401 stay, from
    // id 101, so trimming starts only above the limit.
    QTest::newRow("500 stay") << "" << 500 << 500 << 1;
    QTest::newRow("501 leave 401") << "" << 501 << 401 << 101;
    QTest::newRow("few") << "" << 3 << 3 << 1;
    // A count larger than the log takes every row: 30 rows over a limit of 20, with a count of 50,
    // leave none.
    QTest::newRow("count larger than the log deletes all")
        << "[ayarlar]\nHareketSilLimit=20\nHareketSilSayi=50" << 30 << 0 << 0;
    // 11 rows over a limit of 10 lose the 4 oldest, which leaves 7 starting at id 5.
    QTest::newRow("own limit and count") << "[ayarlar]\nHareketSilLimit=10\nHareketSilSayi=4" << 11 << 7 << 5;
    QTest::newRow("count 0 deletes nothing") << "[ayarlar]\nHareketSilLimit=10\nHareketSilSayi=0" << 11 << 11 << 1;
}

void TestAnaform::refreshAndTrim()
{
    QFETCH(QString, settings);
    QFETCH(int, rows);
    QFETCH(int, remaining);
    QFETCH(int, firstId);
    Tanaform *form = start(settings);
    insertMovements(rows);
    form->HareketTimerTimer();
    QVERIFY(Messages::takeShown().isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) from hareketler")), remaining);
    QAbstractItemModel *model = form->v_Hareket()->model();
    // The model fetches lazily, so every row is fetched before they are counted.
    while (model->canFetchMore({}))
        model->fetchMore({});
    QCOMPARE(model->rowCount(), remaining);
    if (remaining > 0)
        QCOMPARE(model->index(0, 0).data().toInt(), firstId); // oldest first
}

void TestAnaform::timerRefreshesTheView()
{
    Tanaform *form = start(QStringLiteral("[ayarlar]\nCihazKontrol=0"));
    insertMovements(2);
    // The timer runs with CihazKontrol=0, so the rows come within a few ticks without a direct
    // call.
    QTRY_COMPARE_WITH_TIMEOUT(form->v_Hareket()->model()->rowCount(), 2, 3000);
    form->tazelebox()->setChecked(false);
    insertMovements(1);
    // 1.5 s is longer than one 1000 ms interval, so a running timer would have shown the third
    // row.
    QTest::qWait(1500);
    QCOMPARE(form->v_Hareket()->model()->rowCount(), 2);
}

void TestAnaform::liveViewKeepsItsPlace()
{
    // A limit of 100 and a count of 10, so reaching 105 rows takes ids 1 to 10 away.
    Tanaform *form = start(QStringLiteral("[ayarlar]\nHareketSilLimit=100\nHareketSilSayi=10"));
    QTableView *grid = form->v_Hareket();
    QAbstractItemModel *model = grid->model();
    // Ids are read from column 0. currentId gives -1 with no current row. topId is the row at the
    // viewport's top-left. newestVisible tells whether the last row meets the viewport.
    auto idAt = [model](int row) {
        return model->index(row, 0).data().toInt();
    };
    auto currentId = [&] {
        return grid->currentIndex().isValid() ? idAt(grid->currentIndex().row()) : -1;
    };
    auto topId = [&] {
        return idAt(grid->indexAt(QPoint(0, 0)).row());
    };
    auto newestVisible = [&] {
        return grid->viewport()->rect().intersects(grid->visualRect(model->index(model->rowCount() - 1, 0)));
    };

    // A fresh view follows the passes as they come.
    insertMovements(60);
    form->HareketTimerTimer();
    QCOMPARE(model->rowCount(), 60);
    QVERIFY(newestVisible());
    // 60 rows fill more than the view, so a top id above 1 shows the view moved to the end.
    QVERIFY(topId() > 1);

    // A row picked further up, and the scroll position, stay through refreshes.
    grid->setCurrentIndex(model->index(20, 0));
    grid->scrollTo(model->index(15, 0), QAbstractItemView::PositionAtTop);
    QScrollBar *sideways = grid->horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0); // the columns' texts are wider than the grid
    sideways->setValue(sideways->maximum());
    QCOMPARE(topId(), 16);
    insertMovements(5);
    form->HareketTimerTimer();
    QCOMPARE(model->rowCount(), 65);
    QCOMPARE(currentId(), 21);
    QCOMPARE(topId(), 16);
    QCOMPARE(sideways->value(), sideways->maximum());
    QVERIFY(!newestVisible());

    // Trimming takes the oldest rows (ids 1 to 10) away; the same rows stay in view.
    insertMovements(40);
    form->HareketTimerTimer();
    QCOMPARE(model->rowCount(), 95);
    QCOMPARE(idAt(0), 11);
    QCOMPARE(currentId(), 21);
    QCOMPARE(topId(), 16);

    // Standing at the newest row, the view moves on with each new pass.
    grid->setCurrentIndex(model->index(model->rowCount() - 1, 0));
    QVERIFY(newestVisible());
    insertMovements(3);
    form->HareketTimerTimer();
    QCOMPARE(currentId(), 108);
    QVERIFY(newestVisible());
    QVERIFY(Messages::takeShown().isEmpty());
}

void TestAnaform::gridShowsLookupsAndCaptions()
{
    // Terminals 3 and 4 are the entry and exit of door 1.
    m_db.session().exec(QStringLiteral("insert into cihazlar (cihazno, cihazadi) values (3, 'Giriş Okuyucu'), "
                                       "(4, 'Çıkış Okuyucu')"));
    m_db.session().exec(QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values "
                                       "(1, 'Erkekler WC', 3, 4)"));
    Tanaform *form = start();
    // The first row is at terminal 4 of door 1. The second has a terminal and door that are not
    // defined, code 6 and reason 13.
    m_db.session().exec(
        QStringLiteral("insert into hareketler (kartno, isim, tarih, saat, cihaz, kapi, gecisdurum, durummesaj) values "
                       "('00042', 'Ayşe Öz', '2024-03-05', '09:41:30', 4, 1, 4, 2), "
                       "('00043', 'Ali', '2024-03-05', '09:42:00', 9, 7, 6, 13)"));
    form->HareketTimerTimer();
    const GridTable table = GridTable::fromView(form->v_Hareket());
    QCOMPARE(table.captions, QStringList({"S.No", "Kart No", "Personel Adı Soyadı", "Tarih", "Saat", "Cihaz", "Sorvani",
                                          "Geçiş Durumu", "Açıklama"}));
    QCOMPARE(table.rows.size(), 2);
    QStringList first, second;
    for (int c = 0; c < table.columnCount(); ++c) {
        first << table.text(table.rows.at(0), c);
        second << table.text(table.rows.at(1), c);
    }
    // The date reads dd.MM.yyyy and the time drops its seconds; the terminal and door show their
    // names. The reason text ends with the blank it is stored with.
    QCOMPARE(first, QStringList({"1", "00042", "Ayşe Öz", "05.03.2024", "09:41", "Çıkış Okuyucu", "Erkekler WC",
                                 "Çıkış- İzin Verilmedi", "Süresi Dolmuş "}));
    // Unknown terminal and door, code 6 and an unknown reason: empty texts.
    QCOMPARE(second.mid(5), QStringList({"", "", "", ""}));
    // Terminal and door names read whole.
    const QTableView *grid = form->v_Hareket();
    QVERIFY(grid->columnWidth(5) > grid->fontMetrics().horizontalAdvance(QStringLiteral("Çıkış Okuyucu")));
    QVERIFY(grid->columnWidth(6) > grid->fontMetrics().horizontalAdvance(QStringLiteral("Erkekler WC")));
    // Every text of the pass codes reads whole: an allowed pass is never cut to look
    // like a refused one.
    for (int code = 1; code <= 5; ++code)
        QVERIFY(grid->columnWidth(7) > grid->fontMetrics().horizontalAdvance(gecisdurumMetni(code)));
    for (int code = 1; code <= 12; ++code)
        QVERIFY(grid->columnWidth(8) > grid->fontMetrics().horizontalAdvance(durummesajMetni(code)));
    // The grid's cells cannot be edited.
    QVERIFY(!(form->v_Hareket()->model()->flags(form->v_Hareket()->model()->index(0, 2)) & Qt::ItemIsEditable));
}

void TestAnaform::refusedPassesInWarningTone()
{
    Tanaform *form = start();
    // One row for each code from 0 to 6; the card text is the code itself.
    m_db.session().exec(QStringLiteral("insert into hareketler (kartno, gecisdurum) values ('0', 0), ('1', 1), "
                                       "('2', 2), ('3', 3), ('4', 4), ('5', 5), ('6', 6)"));
    form->HareketTimerTimer();
    QAbstractItemModel *model = form->v_Hareket()->model();
    QCOMPARE(model->rowCount(), 7);
    // Entry refused, unknown card at an exit, terminal of no door: the door stayed shut.
    const QList<bool> refused = {false, false, true, false, true, true, false};
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int c = 0; c < model->columnCount(); ++c)
            QCOMPARE(model->index(row, c).data(Grid::WarningRole).toBool(), refused.at(row));
    }
}

void TestAnaform::tabloyuTemizleRestartsNumbering()
{
    Tanaform *form = start();
    insertMovements(5);
    form->HareketTimerTimer();
    QCOMPARE(form->v_Hareket()->model()->rowCount(), 5);

    action(QStringLiteral("Tabloyu Temizle"))->trigger();
    QVERIFY(Messages::takeShown().isEmpty());
    QCOMPARE(form->v_Hareket()->model()->rowCount(), 0);
    insertMovements(1);
    // After clearing, the next row gets id 1 again.
    QCOMPARE(count(QStringLiteral("select max(id) from hareketler")), 1);
    form->HareketTimerTimer();
    QCOMPARE(form->v_Hareket()->model()->index(0, 0).data().toInt(), 1);

    // A log that is missing altogether is created again.
    m_db.session().exec(QStringLiteral("drop table hareketler"));
    action(QStringLiteral("Tabloyu Temizle"))->trigger();
    QVERIFY(Messages::takeShown().isEmpty());
    // With the table dropped, clearing creates it again, empty and without a box.
    QCOMPARE(count(QStringLiteral("select count(*) from hareketler")), 0);
}

// "Neden?" on a pass of the grid: the same verdict as it got then, told fact by fact,
// though a later pass has used the allowance up since; nothing is written.
void TestAnaform::nedenExplainsThePassAsOfItsTime()
{
    Tanaform *form = start();
    // Group 1 has a plan on 2009-06-05 for day 1, and card 00001 belongs to it. Door 1 has
    // terminals 1 and 2. The day allows one entry between 10:00 and 12:00.
    m_db.session().exec(QStringLiteral(
        "insert into grup (id, aciklama) values (1, 'Üretim');"
        "insert into plan (grup_id, tarih, gun_id) values (1, '2009-06-05', 1);"
        "insert into personel_kartlari (id, kartno, adi, soyadi, hesap_kod) values (1, '00001', 'Ali', 'Kaya', 1);"
        "insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) values (1, 'WC 1', 1, 2);"
        "insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) values "
        "(1, 1, '10:00', '12:00', '00:00', 1)"));
    FixedClock clock(QDateTime(QDate(2009, 6, 5), QTime(10, 30, 5)));
    GecisOrtami o(m_db.session(), clock);
    // The first pass, at 10:30:05, takes the one allowed entry.
    QCOMPARE(GecisKontrol(o, QStringLiteral("00001"), 1).durummesaj, 7);
    clock.set(QDateTime(QDate(2009, 6, 5), QTime(11, 0)));
    // The second pass, at 11:00, gets another reason, because the allowance is now used up.
    QCOMPARE(GecisKontrol(o, QStringLiteral("00001"), 1).durummesaj, 1);
    form->HareketTimerTimer();
    const int records = count(QStringLiteral("select count(*) from personel_giriscikis"));

    // Row 0 is the earlier pass, since the grid is oldest first.
    form->v_Hareket()->setCurrentIndex(form->v_Hareket()->model()->index(0, 0));
    Messages::queueAnswer(QMessageBox::Ok);
    action(QStringLiteral("Neden?"))->trigger();
    const QStringList shown = Messages::takeShown();
    QCOMPARE(shown.size(), 1);
    const QStringList lines = shown.first().split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Karar: Giriş - İzin Verildi - Geçiş İzni Verildi"));
    // The explanation counts only what came before that pass: 0 entries of 1, although 1 is used
    // by now.
    QVERIFY2(lines.contains(QStringLiteral("Kullanılan (bu geçişten önce): 0 giriş / 1 hak.")),
             qPrintable(shown.first()));
    // Explaining writes no entry/exit record and no movement.
    QCOMPARE(count(QStringLiteral("select count(*) from personel_giriscikis")), records);
    QCOMPARE(count(QStringLiteral("select count(*) from hareketler")), 2);
}

void TestAnaform::tickFailureIsShownAndTimerGoesOn()
{
    Tanaform *form = start(QStringLiteral("[ayarlar]\nCihazKontrol=0"));
    // Dropping the log makes the next tick fail.
    m_db.session().exec(QStringLiteral("drop table hareketler"));
    Messages::queueAnswer(QMessageBox::Ok);
    // The failure shows one box naming the table. The timer keeps running and the window stays.
    form->HareketTimerTimer();
    const QStringList shown = Messages::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QLatin1String("hareketler")), qPrintable(shown.first()));
    QVERIFY(form->HareketTimer()->isActive());
    QVERIFY(form->isVisible());

    // The box is unticked so the timer cannot fire during the rest. Clearing creates the table
    // again, and the next tick shows the new row.
    form->tazelebox()->setChecked(false);
    action(QStringLiteral("Tabloyu Temizle"))->trigger();
    insertMovements(1);
    form->HareketTimerTimer();
    QCOMPARE(form->v_Hareket()->model()->rowCount(), 1);
}

Tanaform *TestAnaform::startOn(OzelSunucu &sunucu)
{
    // On a failed setup or start, the server's log goes to the test output and no program is
    // started.
    if (!sunucu.kur() || !sunucu.baslat()) {
        qWarning("%s", qPrintable(sunucu.hataKaydi()));
        return nullptr;
    }
    sunucu.veritabaniOlustur(QStringLiteral("sorvani"));
    bool made = false;
    {
        // The session lives in its own scope so it ends before Database::close removes its
        // connection.
        SqlSession s(Database::open(sunucu.parametreler(QStringLiteral("sorvani")), QStringLiteral("kurulum")));
        made = Schema::create(s);
    }
    Database::close(QStringLiteral("kurulum"));
    if (!made)
        return nullptr;
    // The program logs in to the test server, and CihazKontrol=0 makes its timer run.
    m_db.writeSettings(sunucu.parametreler(QStringLiteral("sorvani")), QStringLiteral("[ayarlar]\nCihazKontrol=0"));
    m_program = std::make_unique<Program>(m_instance);
    // Null unless the program both starts and is connected.
    if (!m_program->baslat() || !m_program->anaform()->bagli())
        return nullptr;
    return m_program->anaform();
}

void TestAnaform::insertMovement(OzelSunucu &sunucu, int kart)
{
    {
        SqlSession s(Database::open(sunucu.parametreler(QStringLiteral("sorvani")), QStringLiteral("kurulum")));
        s.exec(QStringLiteral("insert into hareketler (kartno, tarih, saat, gecisdurum) values "
                              "('%1', curdate(), curtime(), 1)")
                   .arg(kart));
    }
    Database::close(QStringLiteral("kurulum"));
}

void TestAnaform::databaseRestartIsSurvived()
{
    OzelSunucu sunucu;
    Tanaform *form = startOn(sunucu);
    QVERIFY(form);
    form->datalar()->setDenetimAraligi(200);
    QAbstractItemModel *model = form->v_Hareket()->model();
    insertMovement(sunucu, 1);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1, 3000);

    // The server goes away: one message in the status bar, no error box, the
    // program's functions stay offered while the ticks and attempts go on.
    sunucu.durdur();
    // The status bar shows kBaglantiYok within five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(form->statusBar()->currentMessage(), Tanaform::kBaglantiYok, 5000);
    // More ticks run during the wait, and none of them may show a box.
    QTest::qWait(2500);
    QVERIFY(Messages::takeShown().isEmpty());
    QCOMPARE(form->statusBar()->currentMessage(), Tanaform::kBaglantiYok);
    // The window still counts as connected, so its functions stay offered.
    QVERIFY(form->bagli());
    QVERIFY(form->navigationBar()->isVisibleTo(form));
    QVERIFY(form->HareketTimer()->isActive());

    // It comes back: the live view shows the log again by itself.
    QVERIFY2(sunucu.baslat(), qPrintable(sunucu.hataKaydi()));
    insertMovement(sunucu, 2);
    // The reconnect and the refresh happen by themselves, given up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, 10000);
    QVERIFY(form->statusBar()->currentMessage().isEmpty());
    QVERIFY(Messages::takeShown().isEmpty());
    insertMovement(sunucu, 3);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, 3000);
    // Resetting here ends the program while its server is still up; the local server ends when the
    // function returns.
    m_program.reset(); // before its server ends
}

void TestAnaform::frozenServerDoesNotHoldTheWindow()
{
    OzelSunucu sunucu;
    Tanaform *form = startOn(sunucu);
    QVERIFY(form);
    QAbstractItemModel *model = form->v_Hareket()->model();
    insertMovement(sunucu, 1);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1, 3000);

    // The window's thread is timed by a pulse of its own: its longest pause is how
    // long the window did not answer.
    QElapsedTimer sincePulse;
    // The pulse fires every 50 ms while the event loop runs. The longest gap between firings is
    // the longest time the window did not answer.
    qint64 longest = 0;
    QTimer pulse;
    pulse.setInterval(50);
    connect(&pulse, &QTimer::timeout, this, [&] { longest = std::max(longest, sincePulse.restart()); });
    {
        // Were the window to wait on the server, the server goes on after a while, and
        // the test fails instead of hanging.
        Thaw thaw(sunucu.pid(), std::chrono::seconds(40));
        // The server is frozen after Thaw is set up, so it always goes on again by the end of the
        // scope.
        sunucu.dondur();
        sincePulse.start();
        pulse.start();
        QTRY_COMPARE_WITH_TIMEOUT(form->statusBar()->currentMessage(), Tanaform::kBaglantiYok, 15000);
        QTest::qWait(4000); // attempts to connect again go on meanwhile
        pulse.stop();
        qInfo("longest pause of the window: %lld ms", longest);
        // kYanitSiniri as milliseconds, with 2500 ms of slack added.
        const qint64 bound = std::chrono::milliseconds(Tdatalar::kYanitSiniri).count();
        QVERIFY2(longest < bound + 2500, qPrintable(QString::number(longest)));
        QVERIFY(Messages::takeShown().isEmpty());
        QVERIFY(form->bagli());
        QVERIFY(form->HareketTimer()->isActive());
    }

    // The server goes on: the live view shows the log again by itself.
    sunucu.coz();
    insertMovement(sunucu, 2);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, 15000);
    QVERIFY(form->statusBar()->currentMessage().isEmpty());
    QVERIFY(Messages::takeShown().isEmpty());
    m_program.reset(); // before its server ends
}

void TestAnaform::closeHidesToTray()
{
    Tanaform *form = start(QStringLiteral("[ayarlar]\nCihazKontrol=0"));
    QSignalSpy ended(form, &Tanaform::bitti);

    // With a notification area, close is refused and the window hides. The data object and timer
    // keep working, and oneGetir shows the window again.
    form->setTepsiVar(true);
    QVERIFY(!form->close());
    QVERIFY(!form->isVisible());
    QVERIFY(form->datalar());
    QVERIFY(form->HareketTimer()->isActive()); // the work goes on while hidden
    form->oneGetir();
    QVERIFY(form->isVisible());

    // No notification area: the close button minimises.
    form->setTepsiVar(false);
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QVERIFY(form->windowState() & Qt::WindowMinimized);
    form->oneGetir();
    QVERIFY(!(form->windowState() & Qt::WindowMinimized));
    // Neither case ends the program: bitti never fires.
    QCOMPARE(ended.count(), 0);
}

void TestAnaform::exitQuestion_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("toolbar") << "Çıkış";
    QTest::newRow("menu") << "Programı Kapat";
    QTest::newRow("notification area") << "Kapat";
}

void TestAnaform::exitQuestion()
{
    QFETCH(QString, caption);
    Tanaform *form = start();
    QSignalSpy ended(form, &Tanaform::bitti);

    // Answering No shows the question once and leaves everything running.
    Messages::queueAnswer(QMessageBox::No);
    action(caption)->trigger();
    QCOMPARE(Messages::takeShown(), QStringList{QStringLiteral("Programdan çıkmak istediğinize emin misiniz? ")});
    QCOMPARE(ended.count(), 0);
    QVERIFY(form->isVisible());
    QVERIFY(form->bagli());

    Messages::queueAnswer(QMessageBox::Yes);
    action(caption)->trigger();
    // Answering Yes emits bitti once, drops the data object, hides the window and removes the
    // named database connection.
    QCOMPARE(ended.count(), 1);
    QVERIFY(!form->datalar());
    QVERIFY(!form->isVisible());
    QVERIFY(!QSqlDatabase::contains(Tdatalar::kConnectionName));
}

// A door window as the main window sees it: what it was asked to do.
class DoorWindow : public QWidget, public KapiPenceresi
{
public:
    // Each call is recorded by its name.
    QWidget *pencere() override { return this; }
    void baslat() override { calls << QStringLiteral("baslat"); }
    void baglantikes() override { calls << QStringLiteral("baglantikes"); }
    // Null until the test sets it. The destructor copies the calls only when it is set, so the
    // test can read them after the program deleted the window.
    QStringList *log = nullptr;
    QStringList calls;
    ~DoorWindow() override
    {
        if (log)
            *log = calls;
    }
};

void TestAnaform::windowsByTypeAndDoorWindow_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("exitCaption");
    QTest::addColumn<QStringList>("calls");
    // No family of this number: the program makes no door window, the test its stand-in.
    QTest::newRow("device control, toolbar exit") << "[ayarlar]\ncihazmodel=7\nCihazKontrol=1"
                                                  << "Çıkış" << QStringList{"baslat", "baglantikes"};
    // The plain exit ends no links, so only the start is recorded.
    QTest::newRow("device control, plain exit") << "[ayarlar]\ncihazmodel=7\nCihazKontrol=1"
                                                << "Programı Kapat" << QStringList{"baslat"};
    // With CihazKontrol=0, the door window's pass handling is never started, but the toolbar exit
    // still ends its links.
    QTest::newRow("the panel holds the terminals") << "[ayarlar]\ncihazmodel=7\nCihazKontrol=0"
                                                   << "Çıkış" << QStringList{"baglantikes"};
}

void TestAnaform::windowsByTypeAndDoorWindow()
{
    QFETCH(QString, settings);
    QFETCH(QString, exitCaption);
    QFETCH(QStringList, calls);
    Tanaform *form = start(settings);

    // A command whose window is not there is disabled and says why.
    m_program->pencereler().birak<Taraclarform>();
    form->komutlariGuncelle();
    QAction *araclar = action(QStringLiteral("Araçlar"));
    QVERIFY(!araclar->isEnabled());
    QCOMPARE(araclar->toolTip(), QStringLiteral("Henüz hazır değil"));
    // "Kapılar" is off while there is no door window.
    QVERIFY(!action(QStringLiteral("Kapılar"))->isEnabled());
    QCOMPARE(action(QStringLiteral("Yardım"))->toolTip(), QStringLiteral("Yardım")); // no function, nothing to wait for

    // A window the program made is found by its type and its commands follow; so does
    // one made later.
    QWidget *pencere = m_program->pencereler().pencere<Tayarlarform>();
    QVERIFY(pencere);
    // The registry takes the new window and returns it typed, so the log pointer can be set on it.
    auto *kapi = m_program->pencereler().ekleKapi(new DoorWindow);
    QStringList log;
    kapi->log = &log;
    form->komutlariGuncelle();
    // Looking up by type returns the window the program made, not a new one.
    QCOMPARE(m_program->pencereler().get<Tayarlarform>(), static_cast<Tayarlarform *>(pencere));
    QCOMPARE(m_program->pencereler().kapi(), kapi);
    for (const char *caption : {"Ayarlar", "Parametre Ayarları", "Kapılar", "Kapı Ayarları"}) {
        QVERIFY2(action(QString::fromUtf8(caption))->isEnabled(), caption);
        QCOMPARE(action(QString::fromUtf8(caption))->toolTip(), QString::fromUtf8(caption));
    }
    action(QStringLiteral("Kapı Ayarları"))->trigger();
    QVERIFY(kapi->isVisible());
    kapi->hide();

    // The door window's pass handling starts when the main window shows with device
    // control on; the toolbar's exit ends its links first.
    form->hide();
    form->show();
    Messages::queueAnswer(QMessageBox::Yes);
    action(exitCaption)->trigger();
    // The log is filled by the door window's destructor, so the exit has deleted it.
    QCOMPARE(log, calls);
    QVERIFY(!m_program->pencereler().kapi());
    QVERIFY(!m_program->pencereler().var<Tayarlarform>());
}

void TestAnaform::doorWindowOfFamily_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("window");
    QTest::newRow("network terminals") << 0 << "Tkapiayarform";
    QTest::newRow("EGS bus") << 1 << "Tegs_kapiayarform";
    QTest::newRow("MW line") << 2 << "Tmw_kapiayarform";
    QTest::newRow("no such family") << 7 << "";
}

void TestAnaform::doorWindowOfFamily()
{
    QFETCH(int, family);
    QFETCH(QString, window);
    // The comport setting points at a path that does not exist, so a serial family cannot open a
    // real port.
    start(QStringLiteral("[ayarlar]\ncihazmodel=%1\nCihazKontrol=0\ncomport=/nonexistent\n").arg(family));
    KapiPenceresi *kapi = m_program->pencereler().kapi();
    // The window's class name tells which family's door window was made. No window gives an empty
    // text.
    QCOMPARE(kapi ? QString::fromLatin1(kapi->pencere()->metaObject()->className()) : QString(), window);
    QCOMPARE(action(QStringLiteral("Kapı Ayarları"))->isEnabled(), kapi != nullptr);
    // Drops any box the start showed, such as a port that failed to open.
    Messages::takeShown();
}

void TestAnaform::secondStartBringsFirstToFront()
{
    Tanaform *first = start();
    first->hide();
    Program second(m_instance);
    // The second start with the same instance name is refused and builds no window.
    QVERIFY(!second.baslat());
    QVERIFY(!second.anaform());
    // The first program's window shows again; QTRY waits for it, since the request comes later.
    QTRY_VERIFY(first->isVisible());
}

void TestAnaform::reportCommandsOpenTheirKind_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("tur");
    QTest::newRow("toolbar") << "Raporlar" << 2;
    // Two captions open kind 1: the toolbar drop-down's and the menu's differ by one letter, so
    // each is found under its own text.
    QTest::newRow("toolbar drop-down, general") << "Genel Bazda Kesinti Rapoıu" << 1;
    QTest::newRow("general") << "Genel Bazda Kesinti Raporu" << 1;
    QTest::newRow("detailed") << "Ayrıntılı Kesinti Raporu" << 0;
    QTest::newRow("personnel list") << "Personel Listesi" << 10;
    // A navigation bar item's action is found by the item's name.
    QTest::newRow("navigation bar, entry counts") << "LimitAsimRaporItem" << 2;
}

// Every report command opens the one report window, modally, with its kind.
void TestAnaform::reportCommandsOpenTheirKind()
{
    QFETCH(QString, caption);
    QFETCH(int, tur);
    QVERIFY(start());
    Traporform *rapor = m_program->pencereler().get<Traporform>();
    QVERIFY(rapor);
    // Every action with the caption is checked, since the toolbar and the menu can share one.
    QList<QAction *> actions;
    for (QAction *a : m_program->anaform()->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        if (a->text() == caption)
            actions << a;
    }
    QVERIFY(!actions.isEmpty());
    for (QAction *a : std::as_const(actions)) {
        QVERIFY(a->isEnabled());
        int shown = -1;
        bool modal = false;
        // The shot runs inside the dialog's own loop started by trigger, reads the kind and
        // modality, then rejects to let trigger return. Were the window not modal, trigger would
        // return first and `shown` would still be -1.
        QTimer::singleShot(0, rapor, [&] {
            shown = int(rapor->tur());
            modal = rapor->isModal();
            rapor->reject();
        });
        a->trigger();
        QCOMPARE(shown, tur);
        QVERIFY(modal);
    }
}

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(TestAnaform)
#include "tst_anaform.moc"
