#include "cihazgridmodeli.h"
#include "dataset.h"
#include "dberror.h"
#include "messages.h"
#include "paneldatalar.h"
#include "panelform.h"
#include "panelortami.h"
#include "recordnavigator.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThreadPool>
#include <QtTest>

// The panel's window: what the grid shows, what the buttons and the close command do.
class tst_PanelForm : public QObject
{
    Q_OBJECT

    TestDatabase m_db;

    static QString hucre(QTableView *grid, int satir, const QString &kolon, int rol = Qt::DisplayRole)
    {
        auto *model = static_cast<CihazGridModeli *>(grid->model());
        return model->index(satir, model->kolon(kolon)).data(rol).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Gui fills large areas in parts on the global thread pool, whose queue its
        // threads share under a lock that ThreadSanitizer cannot follow (a futex). One
        // pool thread paints a test window as well and leaves the queue to one thread.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    void init() { Messages::takeShown(); }

    void grid()
    {
        PanelOrtami o(m_db);
        o.cihazEkle(1);
        o.cihazEkle(2, PanelOrtami::kapaliPort(), 0, 2);
        Panel panel(o.clock);
        panel.setKontrolSuresi(PanelOrtami::kSure, PanelOrtami::kAdim);
        panel.setKapanisYoklamasi(50);
        TPanelForm form(panel);
        form.FormCreate(o.ayarDosyasi());
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("SorvaniTakip Kontrol Panel 5.2.0.10"));

        QTableView *grid = form.grid();
        QStringList basliklar;
        for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                basliklar << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(basliklar, (QStringList{"Aktif", "Cz.No", "Cihaz Adı", "Bağlan.Tipi", "Mk.No", "Port", "Baudrate",
                                         "IP Adres", "IP Port", "Durum"}));

        QTRY_COMPARE(hucre(grid, 0, "durum"), QStringLiteral("Bağlantı Kuruldu (korumasız)")); // no key: version 1
        QTRY_COMPARE(hucre(grid, 1, "durum"), QStringLiteral("Bağ. Kurulamadı"));
        auto *model = static_cast<CihazGridModeli *>(grid->model());
        QVERIFY(!model->index(0, model->kolon("durum")).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!(model->flags(model->index(0, model->kolon("durum"))) & Qt::ItemIsEditable));
        QCOMPARE(hucre(grid, 0, "baglantitipi"), QStringLiteral("Ethernet"));
        QCOMPARE(hucre(grid, 1, "baglantitipi"), QStringLiteral("Comm Port"));
        QCOMPARE(hucre(grid, 0, "portno"), QStringLiteral("Com1"));
        QCOMPARE(hucre(grid, 0, "baudrate"), QStringLiteral("115200"));
        QCOMPARE(model->index(0, model->kolon("aktif")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(1, model->kolon("aktif")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        Messages::queueAnswer(QMessageBox::Yes);
        QSignalSpy bitti(&panel, &Panel::bitti);
        form.programkapa();
        QVERIFY(bitti.wait(10000));
    }

    // A change made in the grid is not read over by the state reports; once saved it
    // reaches the links at the next "Bağlantıları Güncelle".
    void duzenleVeGuncelle()
    {
        PanelOrtami o(m_db);
        TerminalThread *t = o.cihazEkle(1);
        Panel panel(o.clock);
        panel.setKontrolSuresi(PanelOrtami::kSure, PanelOrtami::kAdim);
        panel.setKapanisYoklamasi(50);
        TPanelForm form(panel);
        form.FormCreate(o.ayarDosyasi());
        form.show();
        QTRY_COMPARE(hucre(form.grid(), 0, "durum"), QStringLiteral("Bağlantı Kuruldu (korumasız)"));

        auto *model = static_cast<CihazGridModeli *>(form.grid()->model());
        QVERIFY(model->setData(model->index(0, model->kolon("aktif")), Qt::Unchecked, Qt::CheckStateRole));
        DataSet *tablo = panel.datalar()->cihaztable();
        QVERIFY(tablo->hasPendingChanges());
        t->setDown(true); // a state report arrives while the change is pending
        QTRY_COMPARE(o.durum(1), 2);
        QVERIFY(tablo->hasPendingChanges());
        QCOMPARE(model->index(0, model->kolon("aktif")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        tablo->post();
        t->setDown(false);
        QTRY_COMPARE(o.durum(1), 1); // ticked off, but the link stays until the rebuild

        form.guncelButon()->click();
        QTRY_VERIFY(form.guncelButon()->isEnabled());
        QTRY_COMPARE(o.durum(1), 2);
        QTRY_COMPARE(hucre(form.grid(), 0, "durum"), QStringLiteral("Bağ. Kurulamadı"));

        Messages::queueAnswer(QMessageBox::Yes);
        QSignalSpy bitti(&panel, &Panel::bitti);
        form.cikisButon()->click();
        QVERIFY(bitti.wait(10000));
    }

    // The window's close command keeps the panel working (hidden, or minimised where
    // the desktop has no notification area); "Göster" brings it back. "Çıkış" asks the
    // exit question; No changes nothing, Yes closes with progress, and a second
    // request during closing is not asked again.
    void kapatma()
    {
        PanelOrtami o(m_db);
        o.cihazEkle(1);
        o.cihazEkle(2);
        Panel panel(o.clock);
        panel.setKontrolSuresi(PanelOrtami::kSure, PanelOrtami::kAdim);
        panel.setKapanisYoklamasi(50);
        TPanelForm form(panel);
        form.FormCreate(o.ayarDosyasi());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(o.durum(2), 1);

        form.close();
        if (form.simge())
            QVERIFY(form.isHidden());
        else
            QTRY_VERIFY(form.isMinimized());
        QVERIFY(Messages::takeShown().isEmpty());
        form.GosterClick();
        QTRY_VERIFY(form.isVisible() && !form.isMinimized());

        Messages::queueAnswer(QMessageBox::No);
        form.cikisButon()->click();
        QCOMPARE(Messages::takeShown(), QStringList{QStringLiteral("Programdan çıkmak istediğinize emin misiniz? ")});
        QVERIFY(form.isVisible());
        QVERIFY(!panel.kapaniyor());
        QVERIFY(form.ilerleme()->isHidden());

        Messages::queueAnswer(QMessageBox::Yes);
        QSignalSpy bitti(&panel, &Panel::bitti);
        form.programkapa();
        QVERIFY(form.ilerleme()->isVisible());
        QVERIFY(form.kapanisEtiketi()->isVisible());
        QCOMPARE(form.kapanisEtiketi()->text(), QStringLiteral("Program kapatılıyor"));
        QVERIFY(form.guncelButon()->isHidden());
        QVERIFY(form.navigator()->isHidden());
        QCOMPARE(form.ilerleme()->maximum(), 2);
        form.programkapa(); // a second request while closing
        QCOMPARE(Messages::takeShown().size(), 1);
        QVERIFY(bitti.wait(10000));
        QCOMPARE(form.ilerleme()->value(), 2);
    }

    // After Yes the program ends, as it runs: the application's quit closes the
    // window first, which then lets itself be closed. The test platform has no
    // notification area, so the window stays on screen during the closing.
    void cikisProgramiBitirir()
    {
        PanelOrtami o(m_db);
        TerminalThread *t = o.cihazEkle(1);
        Panel panel(o.clock);
        panel.setKontrolSuresi(PanelOrtami::kSure, PanelOrtami::kAdim);
        panel.setKapanisYoklamasi(50);
        TPanelForm form(panel);
        form.FormCreate(o.ayarDosyasi());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(o.durum(1), 1);

        QApplication::setQuitOnLastWindowClosed(false);
        Messages::queueAnswer(QMessageBox::Yes);
        QTimer::singleShot(0, form.cikisButon(), &QPushButton::click);
        QTimer kalirsa;
        kalirsa.setSingleShot(true);
        connect(&kalirsa, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        kalirsa.start(10000);
        const int sonuc = QCoreApplication::exec();
        QApplication::setQuitOnLastWindowClosed(true);
        QCOMPARE(sonuc, 0);
        QVERIFY(form.isHidden());
        QVERIFY(t->activity().contains(QStringLiteral("end-session")));
    }

    // A terminal number that another row holds is refused with a warning; a new row
    // takes the smallest free number.
    void ayniCihazNo()
    {
        PanelOrtami o(m_db);
        o.cihazEkle(1, PanelOrtami::kapaliPort());
        o.cihazEkle(2, PanelOrtami::kapaliPort());
        Panel panel(o.clock);
        panel.setKontrolSuresi(PanelOrtami::kSure, PanelOrtami::kAdim);
        panel.setKapanisYoklamasi(50);
        TPanelForm form(panel);
        form.FormCreate(o.ayarDosyasi());
        form.show();
        QTRY_COMPARE(o.durum(2), 2);

        auto *model = static_cast<CihazGridModeli *>(form.grid()->model());
        const QModelIndex no = model->index(1, model->kolon("cihazno"));
        Messages::queueAnswer(QMessageBox::Ok);
        QVERIFY(!model->setData(no, 1));
        QCOMPARE(Messages::takeShown(),
                 QStringList{QStringLiteral("1 numaralı cihaz zaten var (\"Kapı 1\"). Her cihazın numarası farklı "
                                            "olmalıdır; lütfen başka bir numara giriniz.")});
        QCOMPARE(no.data().toInt(), 2);
        QVERIFY(model->setData(no, 3));

        DataSet *tablo = panel.datalar()->cihaztable();
        const int yeni = tablo->append();
        QCOMPARE(model->index(yeni, model->kolon("cihazno")).data().toInt(), 2);
        tablo->post();
        QVERIFY(Messages::takeShown().isEmpty());
        const SqlRows r = o.db.session().select(QStringLiteral("select cihazno from cihazlar order by id"));
        QCOMPARE(r.size(), 3);
        QCOMPARE((QList<int>{r.value(0, 0).toInt(), r.value(1, 0).toInt(), r.value(2, 0).toInt()}),
                 (QList<int>{1, 3, 2}));
        // The records keep a terminal's number in one byte: beyond 127 it is refused.
        for (int n : {0, 128, 300}) {
            QVERIFY(model->setData(no, n));
            QVERIFY_THROWS_EXCEPTION(DbError, tablo->post());
            tablo->cancel();
        }
        QVERIFY(model->setData(no, 127));
        tablo->post();

        Messages::queueAnswer(QMessageBox::Yes);
        QSignalSpy bitti(&panel, &Panel::bitti);
        form.programkapa();
        QVERIFY(bitti.wait(10000));
    }

    // Without a database the reason is shown, the title stays empty, the update is
    // not offered, and the exit still works.
    void veritabaniYok()
    {
        PanelOrtami o(m_db);
        ConnectionParams yanlis = o.db.params();
        yanlis.port = PanelOrtami::kapaliPort();
        o.db.writeSettings(yanlis, {}, QStringLiteral("Sorvani.ini"));
        Panel panel(o.clock);
        panel.setKapanisYoklamasi(50);
        TPanelForm form(panel);
        Messages::queueAnswer(QMessageBox::Ok);
        form.FormCreate(o.ayarDosyasi());
        form.show();
        QCOMPARE(Messages::takeShown().size(), 1);
        QCOMPARE(form.windowTitle(), QString());
        QVERIFY(!form.guncelButon()->isEnabled());
        Messages::queueAnswer(QMessageBox::Yes);
        QSignalSpy bitti(&panel, &Panel::bitti);
        form.cikisButon()->click();
        QVERIFY(bitti.wait(5000));
    }
};

QTEST_MAIN(tst_PanelForm)
#include "tst_panelform.moc"
