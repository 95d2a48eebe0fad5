/*
 * The management program's main window: a toolbar, menus, a navigation bar, a start page and a
 * grid of terminal passes, all taking their actions from one command table. Commands open windows
 * that Pencereler supplies, and a command marked Bagliyken is offered only while a data module is
 * connected. setDatalar hands in the data module after construction, builds the grid's model on
 * its tables and ties the reconnect signals; komutlariGuncelle must follow any change of
 * connection. A one-second timer refreshes the pass log while the check box is ticked. The close
 * button only hides the window; cikis and programiBitir end the program, releasing the model
 * before the windows and the data module.
 */
#include "anaform.h"

#include "command.h"
#include "datalar.h"
#include "dberror.h"
#include "gecisaciklamasi.h"
#include "grid.h"
#include "hareketgunlugu.h"
#include "ikonlar.h"
#include "messages.h"
#include "navigationbar.h"
#include "pdksayarform.h"
#include "pencereler.h"
#include "programfolder.h"
#include "splash.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using Ikonlar::Ikon;

// The windows the commands open, made by the program's start as they are built.
class Taraclarform;
class Tayarlarform;
class Tbolumform;
class Tkesintiaktarform;
class Tpersonelform;
class Traporform;
class TSQLform;

// Ends in a space because FormCreate appends the version text directly to it for the title.
const QString Tanaform::kBaslik = QStringLiteral("Zentravo Sorvani Takip Sistemi ");
const QString Tanaform::kCikisSorusu = QStringLiteral("Programdan çıkmak istediğinize emin misiniz? ");
const QString Tanaform::kBaglantiYok
    = QStringLiteral("Veritabanı sunucusuna ulaşılamıyor; bağlantı yeniden kurulmaya çalışılıyor...");

namespace {

// The movement grid's columns, in the order of HareketModel::kSutunlar: what the
// number, date and time columns hold at most, as a sample to measure, and the share of
// the width left over that each text column takes on top of what its texts need.
const QStringList kSutunOrnegi
    = {QStringLiteral("0000"), QStringLiteral("00000000"), {}, QStringLiteral("00.00.0000"), QStringLiteral("00:00")};
// There are weights for all nine columns but only five samples. value() gives an empty sample,
// which measures nothing, and a weight of 0 for a position with none. For example, with weights 3,
// 1, 1, 1 and 2 (total 8) and 80 pixels left over, the third column gets 30.
const QList<int> kSutunAgirligi = {0, 0, 3, 0, 0, 1, 1, 1, 2};

} // namespace

// The flags give no maximize button, which suits the fixed size set in arayuzKur. Whether a
// notification area exists is read once here; closeEvent later uses it to decide between hiding
// and minimizing.
Tanaform::Tanaform(const QString &surumMetni, Pencereler &pencereler, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_pencereler(pencereler)
    , m_tepsiVar(QSystemTrayIcon::isSystemTrayAvailable())
{
    FormCreate(surumMetni);
}

Tanaform::~Tanaform()
{
    // The grid's model reads the data module's data sets: it goes first.
    if (m_grid)
        m_grid->setModel(nullptr);
    delete m_hareketModel;
    // Windows go after the model. m_datalar, and with it the data module, is destroyed only after
    // this body, when the members are.
    m_pencereler.hepsiniBirak();
}

void Tanaform::FormCreate(const QString &surumMetni)
{
    m_programKlasoru = ProgramFolder::path();
    m_pencereBasligi = kBaslik + surumMetni;
    m_ayarDosyasi = IniFile(ProgramFolder::file(QStringLiteral("sorvani.ini")));
    QDir().mkpath(m_programKlasoru + QStringLiteral("Documents")); // the SQL console's files

    arayuzKur();
    // This must follow arayuzKur, which creates the text browser that this fills.
    baslangicSayfasi();
    setWindowTitle(m_pencereBasligi);
}

template<typename T> Komutlar::Komut Tanaform::pencereKomutu(const QIcon &ikon)
{
    // Opens T's window, is offered only while connected, and the last function tells whether
    // Pencereler has a window of type T.
    return {ikon, [this] { pencereAc(m_pencereler.pencere<T>()); }, Komutlar::Kosul::Bagliyken,
            [this] {
                return m_pencereler.var<T>();
            }};
}

void Tanaform::komutlariTanimla()
{
    using K = Komutlar::No;
    using Kosul = Komutlar::Kosul;
    auto ikon = [](Ikon i) {
        return Ikonlar::ikon(i);
    };
    auto rapor = [this](int tur, Ikon resim = Ikon::Rapor) -> Komutlar::Komut {
        return {Ikonlar::ikon(resim),
                [this, tur] {
                    // One report window serves four commands. The type is stored before the window
                    // opens: LimitAsimRaporu stores 2, GenelKesinti 1, AyrintiliKesinti 0 and
                    // PersonelListesi 10.
                    m_raportipi = tur;
                    pencereAc(m_pencereler.pencere<Traporform>());
                },
                Kosul::Bagliyken,
                [this] {
                    return m_pencereler.var<Traporform>();
                }};
    };
    auto kodTablosu = [this](const QString &baslik, const QString &tablo) -> Komutlar::Komut {
        return {Ikonlar::ikon(Ikon::Tanim),
                [this, baslik, tablo] {
                    // One Tbolumform serves all three code tables. Its title and "tablo" property
                    // are set on each call before it opens, so it carries the table of the command
                    // last chosen.
                    QWidget *form = m_pencereler.pencere<Tbolumform>();
                    form->setWindowTitle(baslik);
                    form->setProperty("tablo", tablo);
                    pencereAc(form);
                },
                Kosul::Bagliyken,
                [this] {
                    return m_pencereler.var<Tbolumform>();
                }};
    };
    m_komutlar.tanimla(K::Personel, pencereKomutu<Tpersonelform>(ikon(Ikon::Personel)));
    m_komutlar.tanimla(K::Ayarlar, pencereKomutu<Tayarlarform>(ikon(Ikon::Ayarlar)));
    m_komutlar.tanimla(K::Kapilar, {ikon(Ikon::Kapi),
                                    [this] {
                                        // Pencereler may have no door window; the command then
                                        // does nothing, and its last function reports false.
                                        if (KapiPenceresi *kapi = m_pencereler.kapi())
                                            pencereAc(kapi->pencere());
                                    },
                                    Kosul::Bagliyken,
                                    [this] {
                                        return m_pencereler.kapi() != nullptr;
                                    }});
    m_komutlar.tanimla(K::Araclar, pencereKomutu<Taraclarform>(ikon(Ikon::Araclar)));
    m_komutlar.tanimla(K::LimitAsimRaporu, rapor(2));
    m_komutlar.tanimla(K::GenelKesinti, rapor(1));
    m_komutlar.tanimla(K::AyrintiliKesinti, rapor(0));
    m_komutlar.tanimla(K::PersonelListesi, rapor(10, Ikon::Personel));
    // Both exit commands hold with or without a connection. Cikis::Arac also cuts the terminals'
    // link before the program ends; Cikis::Duz only ends it.
    m_komutlar.tanimla(K::Cikis, {ikon(Ikon::Cikis), [this] { cikis(Cikis::Arac); }, Kosul::Daima});
    m_komutlar.tanimla(K::ProgramiKapat, {ikon(Ikon::Cikis), [this] { cikis(Cikis::Duz); }, Kosul::Daima});
    m_komutlar.tanimla(K::ProgramAyarlari, pencereKomutu<Tpdksayarform>(ikon(Ikon::Pdks)));
    m_komutlar.tanimla(K::SqlIslemleri, pencereKomutu<TSQLform>(ikon(Ikon::Sql)));
    m_komutlar.tanimla(K::KesintiAktar, pencereKomutu<Tkesintiaktarform>(ikon(Ikon::Pdks)));
    m_komutlar.tanimla(K::PersonelEsitle, {ikon(Ikon::Personel),
                                           [this] {
                                               // get() may return null, and then nothing is done.
                                               if (auto *pdks = m_pencereler.get<Tpdksayarform>())
                                                   pdks->personelesitle(this);
                                           },
                                           Kosul::Bagliyken,
                                           [this] {
                                               return m_pencereler.var<Tpdksayarform>();
                                           }});
    m_komutlar.tanimla(K::SirketTanimlari,
                       kodTablosu(QStringLiteral("Şirket Kodları"), QStringLiteral("kodlar_sirket")));
    m_komutlar.tanimla(K::DepartmanTanimlari,
                       kodTablosu(QStringLiteral("Departman Kodları"), QStringLiteral("kodlar_departman")));
    m_komutlar.tanimla(K::BolumTanimlari, kodTablosu(QStringLiteral("Bölüm Kodları"), QStringLiteral("kodlar_bolum")));
    m_komutlar.tanimla(K::Yardim, {ikon(Ikon::Yardim), {}, Kosul::Hicbir});
    m_komutlar.tanimla(K::Guncelleme, {QIcon(), {}, Kosul::Hicbir});
    m_komutlar.tanimla(K::Hakkinda, {ikon(Ikon::Program), [this] {
                                         hakkinda();
                                     }});
    m_komutlar.tanimla(K::TabloyuTemizle, {style()->standardIcon(QStyle::SP_TrashIcon), [this] {
                                               deneme11Click();
                                           }});
    m_komutlar.tanimla(K::Neden, {style()->standardIcon(QStyle::SP_MessageBoxQuestion), [this] {
                                      neden();
                                  }});
}

void Tanaform::arayuzKur()
{
    const QIcon programIkonu = Ikonlar::ikon(Ikon::Program);
    setWindowIcon(programIkonu);
    // The window's size is fixed; its texts are set small enough for the grid's nine
    // columns and the navigation bar's captions to fit.
    QFont yazi = font();
    yazi.setPointSizeF(8);
    yazi.setStretch(QFont::SemiCondensed);
    setFont(yazi);

    // Commands are defined first, because every bar, menu, grid and tray item below takes its
    // action from m_komutlar.
    komutlariTanimla();
    using K = Komutlar::No;
    auto komut = [this](K no, const QString &caption) {
        return m_komutlar.action(no, caption);
    };

    // Toolbar.
    m_toolBar = addToolBar(QStringLiteral("Araç Çubuğu"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setStyleSheet(QStringLiteral(
        "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #D6E4F5);"
        " border-bottom: 1px solid #9DB9E0; spacing: 2px; padding: 2px; }"
        "QToolButton { min-width: 64px; padding: 2px 4px; border: 1px solid transparent; border-radius: 3px; }"
        "QToolButton[popupMode=\"1\"] { padding-right: 16px; }"
        "QToolButton::menu-button { border: none; border-left: 1px solid transparent; width: 14px; }"
        "QToolButton::menu-button:hover { border-left-color: #E3B530; }"
        "QToolButton:hover { background: #FEEBA7; border-color: #E3B530; }"
        "QToolButton:pressed { background: #FED547; }"));
    m_toolBar->addAction(komut(K::Personel, QStringLiteral("Personel")));
    m_toolBar->addAction(komut(K::Ayarlar, QStringLiteral("Ayarlar")));
    m_toolBar->addAction(komut(K::Kapilar, QStringLiteral("Kapılar")));
    m_toolBar->addAction(komut(K::Araclar, QStringLiteral("Araçlar")));
    // The Raporlar button carries the limit report itself. With MenuButtonPopup set below, its
    // face runs that report, and its arrow opens the menu of the other three.
    QAction *raporlar = komut(K::LimitAsimRaporu, QStringLiteral("Raporlar"));
    auto *raporMenusu = new QMenu(this);
    raporMenusu->addAction(komut(K::GenelKesinti, QStringLiteral("Genel Bazda Kesinti Rapoıu")));
    raporMenusu->addAction(komut(K::AyrintiliKesinti, QStringLiteral("Ayrıntılı Kesinti Raporu")));
    raporMenusu->addAction(komut(K::PersonelListesi, QStringLiteral("Personel Listesi")));
    raporlar->setMenu(raporMenusu);
    m_toolBar->addAction(raporlar);
    // widgetForAction gives a button only after addAction has placed the action on the bar.
    if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(raporlar)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    m_toolBar->addSeparator();
    m_toolBar->addAction(komut(K::Cikis, QStringLiteral("Çıkış")));

    // Menu.
    QMenu *dosya = menuBar()->addMenu(QStringLiteral("Dosya"));
    dosya->addAction(komut(K::Personel, QStringLiteral("Personel İşlemleri")));
    dosya->addSeparator();
    dosya->addAction(komut(K::ProgramiKapat, QStringLiteral("Programı Kapat")));

    QMenu *ayarMenusu = menuBar()->addMenu(QStringLiteral("Ayarlar"));
    ayarMenusu->addAction(komut(K::Kapilar, QStringLiteral("Kapı Ayarları")));
    ayarMenusu->addAction(komut(K::Ayarlar, QStringLiteral("Parametre Ayarları")));
    ayarMenusu->addAction(komut(K::ProgramAyarlari, QStringLiteral("Program Ayarları")));
    ayarMenusu->addSeparator();
    ayarMenusu->addAction(komut(K::SqlIslemleri, QStringLiteral("SQL İşlemleri")));

    QMenu *pdks = menuBar()->addMenu(QStringLiteral("PDKS bağlantısı"));
    pdks->addAction(komut(K::KesintiAktar, QStringLiteral("Kesintileri PDKS'ye Aktar")));
    pdks->addAction(komut(K::PersonelEsitle, QStringLiteral("Personelleri Eşitle")));

    QMenu *tanim = menuBar()->addMenu(QStringLiteral("Tanım İşlemleri"));
    tanim->addAction(komut(K::SirketTanimlari, QStringLiteral("Şirket Tanımları")));
    tanim->addAction(komut(K::DepartmanTanimlari, QStringLiteral("Departman Tanımları")));
    tanim->addAction(komut(K::BolumTanimlari, QStringLiteral("Bölüm Tanımları")));

    QMenu *raporlarMenusu = menuBar()->addMenu(QStringLiteral("Raporlar"));
    raporlarMenusu->addAction(komut(K::GenelKesinti, QStringLiteral("Genel Bazda Kesinti Raporu")));
    raporlarMenusu->addAction(komut(K::AyrintiliKesinti, QStringLiteral("Ayrıntılı Kesinti Raporu")));
    raporlarMenusu->addAction(komut(K::PersonelListesi, QStringLiteral("Personel Listesi")));

    QMenu *yardim = menuBar()->addMenu(QStringLiteral("Yardım"));
    yardim->addAction(komut(K::Yardim, QStringLiteral("Yardım")));
    yardim->addAction(komut(K::Guncelleme, QStringLiteral("Güncelleme Modülü")));
    yardim->addSeparator();
    yardim->addAction(komut(K::Hakkinda, QStringLiteral("Hakkında")));

    // Every menu except Dosya is disabled as a whole while not connected. Dosya stays, so the
    // program can always be closed from it.
    for (QMenu *menu : {ayarMenusu, pdks, tanim, raporlarMenusu, yardim})
        m_bagliMenuler << menu->menuAction();

    // Navigation bar.
    m_nav = new NavigationBar;
    m_nav->addGroup(QStringLiteral("Personel İşlemleri"), {komut(K::Personel, QStringLiteral("Personel Kartları"))});
    m_nav->addGroup(QStringLiteral("Ayarlar"), {komut(K::Kapilar, QStringLiteral("Kapı Ayarları")),
                                                komut(K::Ayarlar, QStringLiteral("Parametre Ayarları")),
                                                komut(K::ProgramAyarlari, QStringLiteral("Program Ayarları"))});
    m_nav->addGroup(QStringLiteral("Araçlar"), {komut(K::KesintiAktar, QStringLiteral("Kesintileri PDKS'ye Gönder")),
                                                komut(K::PersonelEsitle, QStringLiteral("Personelleri Eşitle"))});
    m_nav->addGroup(QStringLiteral("Raporlar"), {komut(K::GenelKesinti, QStringLiteral("Genel Bazda Kesinti Raporu")),
                                                 komut(K::AyrintiliKesinti, QStringLiteral("Ayrıntılı Kesinti Raporu")),
                                                 komut(K::LimitAsimRaporu, QStringLiteral("LimitAsimRaporItem")),
                                                 komut(K::PersonelListesi, QStringLiteral("Personel Listesi"))});
    // As wide as its longest item, so that none is cut.
    m_nav->setFixedWidth(m_nav->widget()->sizeHint().width() + m_nav->verticalScrollBar()->sizeHint().width());

    // Start page with the refresh switch at its lower left, the movement grid below.
    m_html = new QTextBrowser;
    // Clicking a link in the start page does not navigate the browser away from it.
    m_html->setOpenLinks(false);
    m_html->setFrameShape(QFrame::NoFrame);
    m_tazelebox = new QCheckBox(QStringLiteral("Tabloyu Güncelle"));
    auto *ust = new QWidget;
    auto *ustLayout = new QVBoxLayout(ust);
    ustLayout->setContentsMargins(0, 0, 0, 0);
    ustLayout->setSpacing(0);
    ustLayout->addWidget(m_html, 1);
    auto *serit = new QWidget;
    serit->setObjectName(QStringLiteral("serit"));
    serit->setStyleSheet(QStringLiteral("#serit { background: #D6E4F5; border-top: 1px solid #9DB9E0; }"));
    auto *seritLayout = new QHBoxLayout(serit);
    seritLayout->setContentsMargins(6, 2, 6, 2);
    seritLayout->addWidget(m_tazelebox);
    seritLayout->addStretch();
    ustLayout->addWidget(serit);

    m_grid = new QTableView;
    Grid::applyStyle(m_grid);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(false);
    m_grid->setWordWrap(false);
    // Widths are set only by sutunlariSigdir; the user cannot drag them.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A right click shows the grid's two actions, Neden? and Tabloyu Temizle, as its menu.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The filter sees the viewport's resizes, so the columns are fitted again to each new width.
    m_grid->viewport()->installEventFilter(this);
    m_grid->addAction(komut(K::Neden, QStringLiteral("Neden?")));
    m_grid->addAction(komut(K::TabloyuTemizle, QStringLiteral("Tabloyu Temizle")));

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(ust);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 330});
    // Neither the start page nor the grid can be dragged shut.
    splitter->setChildrenCollapsible(false);

    statusBar()->setSizeGripEnabled(false);

    auto *merkez = new QWidget;
    auto *merkezLayout = new QHBoxLayout(merkez);
    merkezLayout->setContentsMargins(0, 0, 0, 0);
    merkezLayout->setSpacing(0);
    merkezLayout->addWidget(m_nav);
    merkezLayout->addWidget(splitter, 1);
    setCentralWidget(merkez);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Tanaform::HareketTimerTimer);
    // Ticking or unticking the box starts or stops the one-second refresh.
    connect(m_tazelebox, &QCheckBox::toggled, m_timer, [this](bool on) { on ? m_timer->start() : m_timer->stop(); });

    // The notification-area icon with its one item.
    m_tray = new QSystemTrayIcon(programIkonu, this);
    m_tray->setToolTip(QStringLiteral("Zentravo Sorvani Takip"));
    auto *trayMenusu = new QMenu(this);
    trayMenusu->addAction(komut(K::ProgramiKapat, QStringLiteral("Kapat")));
    m_tray->setContextMenu(trayMenusu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A double click brings back a window that closeEvent hid or minimized.
        if (reason == QSystemTrayIcon::DoubleClick)
            oneGetir();
    });
    if (m_tepsiVar)
        m_tray->show();

    // Fixed size, centred.
    setFixedSize(907, 713);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - 907) / 2, s.top() + (s.height() - 713) / 2);
    }
    // No data module exists yet, so the connected commands, the navigation bar and the refresh box
    // start off and wait for setDatalar.
    komutlariGuncelle();
}

void Tanaform::baslangicSayfasi()
{
    // The page of the program folder; an installed program keeps it beside the executable.
    QString sayfa = m_programKlasoru + QStringLiteral("root/index.htm");
    // If the program folder's page is missing, the page beside the executable is tried. When
    // neither exists, the message names the program folder's path.
    if (!QFileInfo::exists(sayfa))
        sayfa = QCoreApplication::applicationDirPath() + QStringLiteral("/root/index.htm");
    if (QFileInfo::exists(sayfa)) {
        m_html->setSource(QUrl::fromLocalFile(sayfa));
        return;
    }
    m_html->setPlainText(QStringLiteral("Zentravo Sorvani Takip Sistemi\n\nBaşlangıç sayfası bulunamadı: %1")
                             .arg(QDir::toNativeSeparators(m_programKlasoru + QStringLiteral("root/index.htm"))));
}

void Tanaform::setDatalar(std::unique_ptr<Tdatalar> datalar)
{
    // The old model reads the old module's tables, so it is detached and deleted before the module
    // is replaced.
    m_grid->setModel(nullptr);
    delete m_hareketModel;
    m_hareketModel = nullptr;
    m_datalar = std::move(datalar);
    if (bagli()) {
        // A model is built only when connected; without a connection the grid stays empty.
        m_hareketModel
            = new HareketModel(m_datalar->harekettable(), m_datalar->cihaztable(), m_datalar->kapitable(), this);
        m_grid->setModel(m_hareketModel);
        for (int c = 0; c < m_hareketModel->columnCount(); ++c)
            m_grid->setColumnHidden(c, !m_hareketModel->gorunur(c));
        sutunlariSigdir();
        new LiveRowKeeper(m_grid, m_datalar->harekettable()->fieldIndex(QStringLiteral("id")));
        // The data module opens a lost connection again by itself; meanwhile the
        // status bar says so, and the live view comes back with the server.
        connect(m_datalar.get(), &Tdatalar::baglantiKoptu, this, [this] { statusBar()->showMessage(kBaglantiYok); });
        connect(m_datalar.get(), &Tdatalar::yenidenBaglandi, this, [this] {
            statusBar()->clearMessage();
            // On reconnection, a running refresh ticks at once instead of waiting for the next
            // second.
            if (m_timer->isActive())
                HareketTimerTimer();
        });
    }
    komutlariGuncelle();
}

bool Tanaform::bagli() const
{
    // A connected module without the pass table also counts as not connected, because the grid and
    // the timer need that table.
    return m_datalar && m_datalar->isConnected() && m_datalar->harekettable();
}

const Ayarlar &Tanaform::ayarlar() const
{
    // Without a data module the defaults hold.
    static const Ayarlar varsayilan;
    // The static default keeps the returned reference valid when there is no module.
    return m_datalar ? m_datalar->ayarlar() : varsayilan;
}

void Tanaform::komutlariGuncelle()
{
    const bool bag = bagli();
    m_komutlar.guncelle(bag);
    for (QAction *menu : std::as_const(m_bagliMenuler))
        menu->setEnabled(bag);
    // The navigation bar is hidden rather than disabled while not connected.
    m_nav->setVisible(bag);
    m_tazelebox->setEnabled(bag);
}

void Tanaform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Events the window system sends, such as a restore after minimizing, are spontaneous and skip
    // FormShow. Each show() the program makes, including oneGetir's after the window went to the
    // tray, runs it again.
    if (!event->spontaneous())
        FormShow();
}

void Tanaform::FormShow()
{
    QApplication::setWindowIcon(Ikonlar::ikon(Ikon::Program));
    setWindowTitle(m_pencereBasligi);
    // Door handling starts only when terminals are to be checked, and only when a door window
    // exists.
    if (bagli() && ayarlar().cihazKontrol) {
        if (KapiPenceresi *kapi = m_pencereler.kapi())
            Command::run(this, [kapi] { kapi->baslat(); });
    }
    komutlariGuncelle();
    // The view refreshes itself only when the control panel handles the terminals.
    m_tazelebox->setChecked(!ayarlar().cihazKontrol);
    // setChecked emits toggled only when the state changes, so the timer is set here to match the
    // box in either case.
    m_tazelebox->isChecked() ? m_timer->start() : m_timer->stop();
}

void Tanaform::HareketTimerTimer()
{
    // While an error box of an earlier tick is open, ticks do not pile up behind it.
    // While the server is away the status bar says so, the data module tries again,
    // and the grid keeps the passes it showed (a failed read would empty it).
    if (m_tikSuruyor || !bagli() || !m_datalar->baglantiyiDenetle())
        return;
    // The flag is set before the work and cleared after it, so a tick that comes while this one is
    // still inside Command::run returns at once.
    m_tikSuruyor = true;
    Command::run(this, [this] {
        const Ayarlar &a = m_datalar->ayarlar();
        try {
            // HareketGunlugu::tazele gets the pass table, the worker and the two deletion
            // settings. A DbError is rethrown only if the connection still holds; a lost one ends
            // the tick quietly.
            HareketGunlugu::tazele(*m_datalar->harekettable(), m_datalar->isci(), a.hareketSilLimit, a.hareketSilSayi);
        } catch (const DbError &) {
            // A lost connection is not an error box every second.
            if (!m_datalar->baglantiyiDenetle())
                return;
            throw;
        }
        // The model's lookups are refreshed after the pass table, so new rows show their names.
        m_hareketModel->lookupsYenile();
        sutunlariSigdir(); // a longer name may have come
    });
    m_tikSuruyor = false;
}

void Tanaform::deneme11Click()
{
    if (!bagli())
        return;
    // This runs from the grid's Tabloyu Temizle action; without a connection it does nothing.
    HareketGunlugu::temizle(*m_datalar->harekettable(), m_datalar->isci());
}

void Tanaform::neden()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!bagli() || !current.isValid())
        return;
    DataSet *h = m_datalar->harekettable();
    auto deger = [h, row = current.row()](const char *column) {
        // The grid's current row is used directly as a row of the pass table.
        return h->data(h->index(row, h->fieldIndex(QString::fromLatin1(column))));
    };
    // The time column goes through saniye, so text from the server works as well: "14:05:09" is
    // 50709 seconds after midnight, 14:05:09.
    const QDateTime zaman(deger("tarih").toDate(), QTime(0, 0).addSecs(saniye(deger("saat"))));
    const GecisAciklamasi a
        = hareketiAcikla(m_datalar->isci(), ayarlar().engine, deger("kartno").toString(), deger("cihaz").toInt(), zaman,
                         deger("gecisdurum").toInt(), deger("durummesaj").toInt());
    // The explanation's lines are shown together in one warning box.
    Messages::warning(this, a.satirlar.join(QLatin1Char('\n')));
}

void Tanaform::sutunlariSigdir()
{
    if (!m_hareketModel)
        return;
    // Every column is as wide as the texts it shows, so that "İzin Verildi" and "İzin
    // Verilmedi" are never cut to one look; the width left over goes to the text
    // columns by their shares, and a grid too narrow for all of them scrolls sideways.
    QFont kalin = m_grid->font();
    kalin.setBold(true);
    const QFontMetrics baslik(kalin);
    const QFontMetrics hucre(m_grid->font());
    QList<std::pair<int, int>> genislik; // column, width
    int toplamGenislik = 0;
    int toplamAgirlik = 0;
    for (int c = 0; c < m_hareketModel->columnCount(); ++c) {
        if (m_grid->isColumnHidden(c))
            continue;
        // A column's place in kSutunlar picks its sample and weight. A name that is not found
        // gives -1, which value() turns into an empty sample and a weight of 0.
        const int sira = int(HareketModel::kSutunlar.indexOf(m_hareketModel->sutunAdi(c)));
        int w = baslik.horizontalAdvance(m_hareketModel->headerData(c, Qt::Horizontal).toString());
        const QStringList ornekler = m_hareketModel->ornekler(c) << kSutunOrnegi.value(sira);
        for (const QString &ornek : ornekler)
            w = qMax(w, hucre.horizontalAdvance(ornek));
        // 12 pixels of room are added to each measured width.
        w += 12;
        genislik.append({c, w});
        toplamGenislik += w;
        toplamAgirlik += kSutunAgirligi.value(sira);
    }
    // When the columns need more than the viewport, nothing is left over and the grid scrolls
    // sideways.
    int kalan = qMax(0, m_grid->viewport()->width() - toplamGenislik);
    for (auto [c, w] : std::as_const(genislik)) {
        const int agirlik = kSutunAgirligi.value(int(HareketModel::kSutunlar.indexOf(m_hareketModel->sutunAdi(c))));
        // Each share comes from what is still left and the weights still to serve, so the last
        // weighted column takes the rounding remainder. With 80 pixels and weights 3, 1, 1, 1, 2,
        // the shares are 30, 10, 10, 10, 20.
        const int ek = toplamAgirlik > 0 ? kalan * agirlik / toplamAgirlik : 0;
        kalan -= ek;
        toplamAgirlik -= agirlik;
        m_grid->setColumnWidth(c, w + ek);
    }
}

bool Tanaform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        sutunlariSigdir();
    return QMainWindow::eventFilter(watched, event);
}

void Tanaform::pencereAc(QWidget *form)
{
    if (!form)
        return;
    // A dialog blocks here until it closes; any other window opens application-modal and returns
    // at once.
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
}

void Tanaform::hakkinda()
{
    // The splash window serves as the about box and is deleted once it closes.
    auto *about = new TfrmSplash(this);
    about->exec();
    delete about;
}

void Tanaform::cikis(Cikis tur)
{
    // Both exits ask first; a No leaves everything running.
    if (!Messages::question(this, kCikisSorusu, QString()))
        return;
    if (tur == Cikis::Arac) {
        if (KapiPenceresi *kapi = m_pencereler.kapi()) {
            // The terminals' link is cut and the door window released before the rest is torn
            // down.
            Command::run(this, [kapi] { kapi->baglantikes(); });
            m_pencereler.birakKapi();
        }
    }
    programiBitir();
}

void Tanaform::programiBitir()
{
    // The timer stops before the model and the module go, so no tick reaches released data.
    m_timer->stop();
    m_tazelebox->setChecked(false);
    m_grid->setModel(nullptr);
    delete m_hareketModel;
    m_hareketModel = nullptr;
    m_pencereler.hepsiniBirak();
    m_datalar.reset(); // closes the connection
    // The flag is set before close(), so closeEvent accepts this close instead of hiding the
    // window.
    m_bitti = true;
    m_tray->hide();
    close();
    // bitti is emitted only after everything is released and the window has closed.
    Q_EMIT bitti();
}

void Tanaform::oneGetir()
{
    // A window hidden to the tray is shown again first, and a minimized one is restored.
    if (!isVisible())
        show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void Tanaform::closeEvent(QCloseEvent *event)
{
    if (m_bitti) {
        event->accept();
        return;
    }
    // The close button does not end the program: terminal handling goes on.
    event->ignore();
    if (m_tepsiVar)
        hide();
    else
        showMinimized();
}
