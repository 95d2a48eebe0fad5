#include "anaform.h"

#include "command.h"
#include "datalar.h"
#include "dberror.h"
#include "grid.h"
#include "hareketgunlugu.h"
#include "ikonlar.h"
#include "messages.h"
#include "navigationbar.h"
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

const QString Tanaform::kBaslik = QStringLiteral("Zentravo Sorvani Takip Sistemi ");
const QString Tanaform::kCikisSorusu = QStringLiteral("Programdan çıkmak istediğinize emin misiniz? ");
const QString Tanaform::kBaglantiYok
    = QStringLiteral("Veritabanı sunucusuna ulaşılamıyor; bağlantı yeniden kurulmaya çalışılıyor...");

namespace {

const QString kAyarlar = QStringLiteral("ayarlar");

int sayiVeyaVarsayilan(const IniFile &ini, const QString &key, int varsayilan)
{
    bool ok = false;
    const int v = settingsToInt(ini.value(kAyarlar, key, QString::number(varsayilan)), &ok);
    return ok ? v : varsayilan;
}

// Shares of the movement grid's text columns in the width that the others leave, in
// the order of HareketModel::kSutunlar. 0: as wide as its content (numbers, dates,
// times); kAdlar: as wide as the terminal or door names it shows, so that they read
// whole, up to a fifth of the grid.
constexpr int kAdlar = -1;
const QList<int> kSutunAgirligi = {0, 0, 15, 0, 0, kAdlar, kAdlar, 17, 16};
// What the columns of their own width hold at most, as a sample to measure.
const QStringList kSutunOrnegi
    = {QStringLiteral("0000"), QStringLiteral("00000000"), {}, QStringLiteral("00.00.0000"), QStringLiteral("00:00")};

} // namespace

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
    m_pencereler.hepsiniBirak();
}

void Tanaform::FormCreate(const QString &surumMetni)
{
    m_programKlasoru = ProgramFolder::path();
    m_pencereBasligi = kBaslik + surumMetni;
    m_ayarDosyasi = IniFile(ProgramFolder::file(QStringLiteral("sorvani.ini")));
    tetiksuresi = sayiVeyaVarsayilan(m_ayarDosyasi, QStringLiteral("tetiksuresi"), 30);
    izinlises = sayiVeyaVarsayilan(m_ayarDosyasi, QStringLiteral("izinlises"), 0);
    izinsizses = sayiVeyaVarsayilan(m_ayarDosyasi, QStringLiteral("izinsizses"), 2);
    ElleMudahale = m_ayarDosyasi.boolValue(kAyarlar, QStringLiteral("ElleMudahale"), false);
    CihazKontrol = m_ayarDosyasi.boolValue(kAyarlar, QStringLiteral("CihazKontrol"), true);
    QDir().mkpath(m_programKlasoru + QStringLiteral("Documents")); // the SQL console's files

    arayuzKur();
    baslangicSayfasi();
    setWindowTitle(m_pencereBasligi);
}

QAction *Tanaform::komut(const QString &caption, const QIcon &icon, std::function<void()> run,
                         std::function<bool()> kullanilabilir)
{
    auto *action = new QAction(icon, caption, this);
    Command::connect(action, this, std::move(run));
    m_komutlar.append({action, std::move(kullanilabilir)});
    return action;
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

    auto pencere = [this](const QString &ad) {
        return [this, ad] {
            pencereAc(ad);
        };
    };
    auto var = [this](const QString &ad) {
        return [this, ad] {
            return m_pencereler.bul(ad) != nullptr;
        };
    };
    auto kapiFormu = [this] {
        pencereAc(kapiFormAdi(cihazModel));
    };
    auto kapiVar = [this] {
        return m_pencereler.bul(kapiFormAdi(cihazModel)) != nullptr;
    };
    auto raporVar = var(QStringLiteral("Traporform"));
    auto kodTablosu = [this](const QString &baslik, const QString &tablo) {
        return [this, baslik, tablo] {
            QWidget *form = m_pencereler.bul(QStringLiteral("Tbolumform"));
            if (!form)
                return;
            form->setWindowTitle(baslik);
            form->setProperty("tablo", tablo);
            pencereAc(QStringLiteral("Tbolumform"));
        };
    };
    auto hic = [] {
        return false;
    };
    // The personnel synchronisation runs here once it exists.
    auto esitle = [] {
    };

    const QString personel = QStringLiteral("Tpersonelform");
    const QString ayarlar = QStringLiteral("Tayarlarform");
    const QString pdksAyar = QStringLiteral("Tpdksayarform");
    const QString aktar = QStringLiteral("Tkesintiaktarform");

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
    m_toolBar->addAction(
        komut(QStringLiteral("Personel"), Ikonlar::ikon(Ikon::Personel), pencere(personel), var(personel)));
    m_toolBar->addAction(
        komut(QStringLiteral("Ayarlar"), Ikonlar::ikon(Ikon::Ayarlar), pencere(ayarlar), var(ayarlar)));
    m_toolBar->addAction(komut(QStringLiteral("Kapılar"), Ikonlar::ikon(Ikon::Kapi), kapiFormu, kapiVar));
    m_toolBar->addAction(komut(QStringLiteral("Araçlar"), Ikonlar::ikon(Ikon::Araclar),
                               pencere(QStringLiteral("Taraclarform")), var(QStringLiteral("Taraclarform"))));
    QAction *raporlar = komut(
        QStringLiteral("Raporlar"), Ikonlar::ikon(Ikon::Rapor), [this] { rapor(2); }, raporVar);
    auto *raporMenusu = new QMenu(this);
    raporMenusu->addAction(komut(
        QStringLiteral("Genel Bazda Kesinti Rapoıu"), Ikonlar::ikon(Ikon::Rapor), [this] { rapor(1); }, raporVar));
    raporMenusu->addAction(komut(
        QStringLiteral("Ayrıntılı Kesinti Raporu"), Ikonlar::ikon(Ikon::Rapor), [this] { rapor(0); }, raporVar));
    raporMenusu->addAction(komut(
        QStringLiteral("Personel Listesi"), Ikonlar::ikon(Ikon::Personel), [this] { rapor(10); }, raporVar));
    raporlar->setMenu(raporMenusu);
    m_toolBar->addAction(raporlar);
    if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(raporlar)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    m_toolBar->addSeparator();
    m_toolBar->addAction(
        komut(QStringLiteral("Çıkış"), Ikonlar::ikon(Ikon::Cikis), [this] { cikis(Cikis::Arac); }, {}));

    // Menu.
    QMenu *dosya = menuBar()->addMenu(QStringLiteral("Dosya"));
    m_personelIslemleri
        = komut(QStringLiteral("Personel İşlemleri"), Ikonlar::ikon(Ikon::Personel), pencere(personel), var(personel));
    dosya->addAction(m_personelIslemleri);
    dosya->addSeparator();
    dosya->addAction(
        komut(QStringLiteral("Programı Kapat"), Ikonlar::ikon(Ikon::Cikis), [this] { cikis(Cikis::Duz); }, {}));

    QMenu *ayarMenusu = menuBar()->addMenu(QStringLiteral("Ayarlar"));
    ayarMenusu->addAction(komut(QStringLiteral("Kapı Ayarları"), Ikonlar::ikon(Ikon::Kapi), kapiFormu, kapiVar));
    ayarMenusu->addAction(
        komut(QStringLiteral("Parametre Ayarları"), Ikonlar::ikon(Ikon::Ayarlar), pencere(ayarlar), var(ayarlar)));
    ayarMenusu->addAction(
        komut(QStringLiteral("Program Ayarları"), Ikonlar::ikon(Ikon::Pdks), pencere(pdksAyar), var(pdksAyar)));
    ayarMenusu->addSeparator();
    ayarMenusu->addAction(komut(QStringLiteral("SQL İşlemleri"), Ikonlar::ikon(Ikon::Sql),
                                pencere(QStringLiteral("TSQLform")), var(QStringLiteral("TSQLform"))));

    QMenu *pdks = menuBar()->addMenu(QStringLiteral("PDKS bağlantısı"));
    pdks->addAction(
        komut(QStringLiteral("Kesintileri PDKS'ye Aktar"), Ikonlar::ikon(Ikon::Pdks), pencere(aktar), var(aktar)));
    pdks->addAction(komut(QStringLiteral("Personelleri Eşitle"), Ikonlar::ikon(Ikon::Personel), esitle, hic));

    QMenu *tanim = menuBar()->addMenu(QStringLiteral("Tanım İşlemleri"));
    auto bolumVar = var(QStringLiteral("Tbolumform"));
    tanim->addAction(komut(QStringLiteral("Şirket Tanımları"), Ikonlar::ikon(Ikon::Tanim),
                           kodTablosu(QStringLiteral("Şirket Kodları"), QStringLiteral("kodlar_sirket")), bolumVar));
    tanim->addAction(komut(QStringLiteral("Departman Tanımları"), Ikonlar::ikon(Ikon::Tanim),
                           kodTablosu(QStringLiteral("Departman Kodları"), QStringLiteral("kodlar_departman")),
                           bolumVar));
    tanim->addAction(komut(QStringLiteral("Bölüm Tanımları"), Ikonlar::ikon(Ikon::Tanim),
                           kodTablosu(QStringLiteral("Bölüm Kodları"), QStringLiteral("kodlar_bolum")), bolumVar));

    QMenu *raporlarMenusu = menuBar()->addMenu(QStringLiteral("Raporlar"));
    raporlarMenusu->addAction(komut(
        QStringLiteral("Genel Bazda Kesinti Raporu"), Ikonlar::ikon(Ikon::Rapor), [this] { rapor(1); }, raporVar));
    raporlarMenusu->addAction(komut(
        QStringLiteral("Ayrıntılı Kesinti Raporu"), Ikonlar::ikon(Ikon::Rapor), [this] { rapor(0); }, raporVar));
    raporlarMenusu->addAction(komut(
        QStringLiteral("Personel Listesi"), Ikonlar::ikon(Ikon::Personel), [this] { rapor(10); }, raporVar));

    QMenu *yardim = menuBar()->addMenu(QStringLiteral("Yardım"));
    yardim->addAction(komut(
        QStringLiteral("Yardım"), Ikonlar::ikon(Ikon::Yardim), [] {}, hic));
    yardim->addAction(komut(
        QStringLiteral("Güncelleme Modülü"), QIcon(), [] {}, hic));
    yardim->addSeparator();
    yardim->addAction(komut(
        QStringLiteral("Hakkında"), programIkonu, [this] { hakkinda(); }, [] { return true; }));

    for (QMenu *menu : {ayarMenusu, pdks, tanim, raporlarMenusu, yardim})
        m_bagliMenuler << menu->menuAction();

    // Navigation bar.
    m_nav = new NavigationBar;
    m_nav->setFixedWidth(196);
    m_nav->addGroup(
        QStringLiteral("Personel İşlemleri"),
        {komut(QStringLiteral("Personel Kartları"), Ikonlar::ikon(Ikon::Personel), pencere(personel), var(personel))});
    m_nav->addGroup(
        QStringLiteral("Ayarlar"),
        {komut(QStringLiteral("Kapı Ayarları"), Ikonlar::ikon(Ikon::Kapi), kapiFormu, kapiVar),
         komut(QStringLiteral("Parametre Ayarları"), Ikonlar::ikon(Ikon::Ayarlar), pencere(ayarlar), var(ayarlar)),
         komut(QStringLiteral("Program Ayarları"), Ikonlar::ikon(Ikon::Pdks), pencere(pdksAyar), var(pdksAyar))});
    m_nav->addGroup(
        QStringLiteral("Araçlar"),
        {komut(QStringLiteral("Kesintileri PDKS'ye Gönder"), Ikonlar::ikon(Ikon::Pdks), pencere(aktar), var(aktar)),
         komut(QStringLiteral("Personelleri Eşitle"), Ikonlar::ikon(Ikon::Personel), esitle, hic)});
    m_nav->addGroup(
        QStringLiteral("Raporlar"),
        {komut(
             QStringLiteral("Genel Bazda Kesinti Raporu"), Ikonlar::ikon(Ikon::Rapor), [this] { rapor(1); }, raporVar),
         komut(
             QStringLiteral("Ayrıntılı Kesinti Raporu"), Ikonlar::ikon(Ikon::Rapor), [this] { rapor(0); }, raporVar),
         komut(
             QStringLiteral("LimitAsimRaporItem"), Ikonlar::ikon(Ikon::Rapor), [this] { rapor(2); }, raporVar),
         komut(
             QStringLiteral("Personel Listesi"), Ikonlar::ikon(Ikon::Personel), [this] { rapor(10); }, raporVar)});

    // Start page with the refresh switch at its lower left, the movement grid below.
    m_html = new QTextBrowser;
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
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->viewport()->installEventFilter(this);
    m_tabloyuTemizle = komut(
        QStringLiteral("Tabloyu Temizle"), style()->standardIcon(QStyle::SP_TrashIcon), [this] { deneme11Click(); },
        [] { return true; });
    m_grid->addAction(m_tabloyuTemizle);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(ust);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 330});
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
    connect(m_tazelebox, &QCheckBox::toggled, m_timer, [this](bool on) { on ? m_timer->start() : m_timer->stop(); });

    // The notification-area icon with its one item.
    m_tray = new QSystemTrayIcon(programIkonu, this);
    m_tray->setToolTip(QStringLiteral("Zentravo Sorvani Takip"));
    auto *trayMenusu = new QMenu(this);
    trayMenusu->addAction(
        komut(QStringLiteral("Kapat"), Ikonlar::ikon(Ikon::Cikis), [this] { cikis(Cikis::Duz); }, {}));
    m_tray->setContextMenu(trayMenusu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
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
    komutlariGuncelle();
}

void Tanaform::baslangicSayfasi()
{
    // The page of the program folder; an installed program keeps it beside the executable.
    QString sayfa = m_programKlasoru + QStringLiteral("root/index.htm");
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
    m_grid->setModel(nullptr);
    delete m_hareketModel;
    m_hareketModel = nullptr;
    m_datalar = std::move(datalar);
    if (bagli()) {
        m_hareketModel = new HareketModel(m_datalar->harekettable, m_datalar->cihaztable, m_datalar->kapitable, this);
        m_grid->setModel(m_hareketModel);
        for (int c = 0; c < m_hareketModel->columnCount(); ++c)
            m_grid->setColumnHidden(c, !m_hareketModel->gorunur(c));
        sutunlariSigdir();
        new LiveRowKeeper(m_grid, m_datalar->harekettable->fieldIndex(QStringLiteral("id")));
        // The data module opens a lost connection again by itself; meanwhile the
        // status bar says so, and the live view comes back with the server.
        connect(m_datalar.get(), &Tdatalar::baglantiKoptu, this, [this] { statusBar()->showMessage(kBaglantiYok); });
        connect(m_datalar.get(), &Tdatalar::yenidenBaglandi, this, [this] {
            statusBar()->clearMessage();
            if (m_timer->isActive())
                HareketTimerTimer();
        });
    }
    komutlariGuncelle();
}

bool Tanaform::bagli() const
{
    return m_datalar && m_datalar->isConnected() && m_datalar->harekettable;
}

QString Tanaform::kapiFormAdi(int model)
{
    switch (model) {
    case 0:
        return QStringLiteral("Tkapiayarform");
    case 1:
        return QStringLiteral("Tegs_kapiayarform");
    case 2:
        return QStringLiteral("Tmw_kapiayarform");
    default:
        return {};
    }
}

void Tanaform::komutlariGuncelle()
{
    const bool bag = bagli();
    for (const Komut &k : std::as_const(m_komutlar))
        k.action->setEnabled(!k.kullanilabilir || (bag && k.kullanilabilir()));
    for (QAction *menu : std::as_const(m_bagliMenuler))
        menu->setEnabled(bag);
    m_nav->setVisible(bag);
    m_tazelebox->setEnabled(bag);
}

void Tanaform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tanaform::FormShow()
{
    QApplication::setWindowIcon(Ikonlar::ikon(Ikon::Program));
    setWindowTitle(m_pencereBasligi);
    if (bagli() && CihazKontrol) {
        QWidget *kapi = m_pencereler.bul(kapiFormAdi(cihazModel));
        const char *baslat = cihazModel == 1 ? "gecisModunuBaslat" : cihazModel == 2 ? "guncelbutonClick" : nullptr;
        if (kapi && baslat && kapi->metaObject()->indexOfMethod(QByteArray(baslat) + "()") >= 0)
            Command::run(this, [kapi, baslat] { QMetaObject::invokeMethod(kapi, baslat, Qt::DirectConnection); });
    }
    komutlariGuncelle();
    // The view refreshes itself only when the control panel handles the terminals.
    m_tazelebox->setChecked(!CihazKontrol);
    m_tazelebox->isChecked() ? m_timer->start() : m_timer->stop();
}

void Tanaform::HareketTimerTimer()
{
    // While an error box of an earlier tick is open, ticks do not pile up behind it.
    // While the server is away the status bar says so, the data module tries again,
    // and the grid keeps the passes it showed (a failed read would empty it).
    if (m_tikSuruyor || !bagli() || !m_datalar->baglantiyiDenetle())
        return;
    m_tikSuruyor = true;
    Command::run(this, [this] {
        const Ayarlar &a = m_datalar->ayarlar();
        try {
            HareketGunlugu::tazele(*m_datalar->harekettable, m_datalar->isci(), a.hareketSilLimit, a.hareketSilSayi);
        } catch (const DbError &) {
            // A lost connection is not an error box every second.
            if (!m_datalar->baglantiyiDenetle())
                return;
            throw;
        }
        if (m_hareketModel->lookupsYenile())
            sutunlariSigdir();
    });
    m_tikSuruyor = false;
}

void Tanaform::deneme11Click()
{
    if (!bagli())
        return;
    HareketGunlugu::temizle(*m_datalar->harekettable, m_datalar->isci());
}

void Tanaform::sutunlariSigdir()
{
    if (!m_hareketModel)
        return;
    // Numbers, dates and times take the width they need, terminals and doors the width
    // of their names; the other texts share the rest.
    QFont kalin = m_grid->font();
    kalin.setBold(true);
    const QFontMetrics baslik(kalin);
    const QFontMetrics hucre(m_grid->font());
    QList<int> metinler;
    int kalan = m_grid->viewport()->width();
    int toplam = 0;
    for (int c = 0; c < m_hareketModel->columnCount(); ++c) {
        if (m_grid->isColumnHidden(c))
            continue;
        const int sira = int(HareketModel::kSutunlar.indexOf(m_hareketModel->sutunAdi(c)));
        const int agirlik = kSutunAgirligi.value(sira);
        if (agirlik > 0) {
            metinler << c;
            toplam += agirlik;
            continue;
        }
        const QStringList ornekler
            = agirlik == kAdlar ? m_hareketModel->adlar(c) : QStringList{kSutunOrnegi.value(sira)};
        int w = baslik.horizontalAdvance(m_hareketModel->headerData(c, Qt::Horizontal).toString());
        for (const QString &ornek : ornekler)
            w = qMax(w, hucre.horizontalAdvance(ornek));
        w += 10;
        if (agirlik == kAdlar)
            w = qMin(w, m_grid->viewport()->width() / 5);
        m_grid->setColumnWidth(c, w);
        kalan -= w;
    }
    for (int i = 0; i < metinler.size(); ++i) {
        const int c = metinler.at(i);
        const int agirlik = kSutunAgirligi.value(int(HareketModel::kSutunlar.indexOf(m_hareketModel->sutunAdi(c))));
        const int w = i + 1 == metinler.size() ? kalan : qMax(20, kalan * agirlik / qMax(1, toplam));
        m_grid->setColumnWidth(c, w);
        kalan -= w;
        toplam -= agirlik;
    }
}

bool Tanaform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        sutunlariSigdir();
    return QMainWindow::eventFilter(watched, event);
}

void Tanaform::pencereAc(const QString &ad)
{
    QWidget *form = m_pencereler.bul(ad);
    if (!form)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
}

void Tanaform::rapor(int tur)
{
    raportipi = tur;
    pencereAc(QStringLiteral("Traporform"));
}

void Tanaform::hakkinda()
{
    auto *about = new TfrmSplash(this);
    about->exec();
    delete about;
}

void Tanaform::cikis(Cikis tur)
{
    if (!Messages::question(this, kCikisSorusu, QString()))
        return;
    if (tur == Cikis::Arac && (cihazModel == 0 || cihazModel == 2)) {
        const QString ad = kapiFormAdi(cihazModel);
        QWidget *kapi = m_pencereler.bul(ad);
        if (kapi && cihazModel == 0 && kapi->metaObject()->indexOfMethod("baglantikes()") >= 0)
            QMetaObject::invokeMethod(kapi, "baglantikes", Qt::DirectConnection);
        m_pencereler.birak(ad);
    }
    programiBitir();
}

void Tanaform::programiBitir()
{
    m_timer->stop();
    m_tazelebox->setChecked(false);
    m_grid->setModel(nullptr);
    delete m_hareketModel;
    m_hareketModel = nullptr;
    m_pencereler.hepsiniBirak();
    m_datalar.reset(); // closes the connection
    m_bitti = true;
    m_tray->hide();
    close();
    Q_EMIT bitti();
}

void Tanaform::oneGetir()
{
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
