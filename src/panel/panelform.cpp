/*
 * Builds the panel's window around a Panel that it only references, and turns the Panel's signals
 * into the state of its widgets. The constructor lays out the grid and the bottom row, then wires
 * the buttons, the panel's signals, a one-second offline check and the tray icon. FormCreate must
 * run next: it starts the panel and binds the device table to the grid. The first show then
 * connects the devices. Closing the window only hides or minimises it. programkapa starts the
 * Panel's closing sequence, whose progress moves the bar, and the Panel's bitti signal marks the
 * window closable and quits the application.
 */
#include "panelform.h"

#include "cihazgridmodeli.h"
#include "dataset.h"
#include "grid.h"
#include "listcommands.h"
#include "messages.h"
#include "panel.h"
#include "paneldatalar.h"
#include "recordnavigator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The device grid, which tells whether a cell editor is open.
class CihazGridi : public QTableView
{
public:
    using QTableView::QTableView;
    // EditingState is QAbstractItemView's state while a cell editor is open; the Panel reads it
    // through the callback installed in the constructor.
    bool duzenleniyor() const { return state() == EditingState; }
};

} // namespace

const QString TPanelForm::kIpucu = QStringLiteral("Zentravo Sorvani Takip Sistemi");

QIcon panelSimgesi()
{
    QIcon simge;
    // One pixmap per common icon size, so the tray and the window can each pick a drawn size
    // instead of scaling a single image.
    for (int boyut : {16, 22, 32, 48, 64}) {
        QPixmap p(boyut, boyut);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        // Every coordinate and radius is a fraction of s, so the same picture is drawn at each
        // size; the pen width s / 32 is 0.5 at 16 pixels and is clamped to 1.0 by qMax, while at
        // 64 pixels it is 2.
        const double s = boyut;
        // A door in its frame on the grid's blue, with the "open" light beside it.
        QLinearGradient zemin(0, 0, 0, s);
        zemin.setColorAt(0, QColor(0x4F, 0x86, 0xD0));
        zemin.setColorAt(1, QColor(0x1F, 0x4E, 0x96));
        g.setPen(QPen(QColor(0x17, 0x3A, 0x70), qMax(1.0, s / 32)));
        g.setBrush(zemin);
        // The half-pixel offset and the width s - 1 keep the antialiased outline inside the
        // pixmap's edges.
        g.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 6, s / 6);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0xEA, 0xF3, 0xFB));
        g.drawRect(QRectF(s * 0.22, s * 0.18, s * 0.40, s * 0.66));
        g.setBrush(QColor(0xB0, 0xCB, 0xF0));
        g.drawRect(QRectF(s * 0.28, s * 0.24, s * 0.28, s * 0.60));
        g.setBrush(QColor(0x1F, 0x4E, 0x96));
        g.drawEllipse(QPointF(s * 0.51, s * 0.54), s * 0.035, s * 0.035);
        g.setBrush(QColor(0x5E, 0xD0, 0x4F));
        g.drawEllipse(QPointF(s * 0.76, s * 0.40), s * 0.08, s * 0.08);
        simge.addPixmap(p);
    }
    return simge;
}

TPanelForm::TPanelForm(Panel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    setMinimumSize(450, 200);
    resize(930, 320);
    setWindowIcon(panelSimgesi());

    // The concrete CihazGridi pointer is kept in grid so the editing-state lambda can call
    // duzenleniyor; m_grid holds it only as a plain QTableView.
    auto *grid = new CihazGridi(this);
    m_grid = grid;
    Grid::applyStyle(m_grid);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_model = new CihazGridModeli(this);
    // The model asks the Panel about each device number through this callback; the form keeps no
    // per-device state of its own.
    m_model->setKorumasiz([this](int cihazno) { return m_panel.korumasiz(cihazno); });

    m_altSatir = new QWidget(this);
    auto *alt = new QHBoxLayout(m_altSatir);
    alt->setContentsMargins(0, 0, 0, 0);
    m_guncel = new QPushButton(QStringLiteral("Bağlantıları Güncelle"), m_altSatir);
    m_cikis = new QPushButton(QStringLiteral("Çıkış"), m_altSatir);
    // The progress bar and the closing label stay hidden until programkapa shows them; the offline
    // label stays hidden until cevrimdisiGoster finds the arbiter offline.
    m_ilerleme = new QProgressBar(m_altSatir);
    m_ilerleme->setTextVisible(false);
    m_ilerleme->hide();
    m_kapanisEtiketi = new QLabel(QStringLiteral("Program kapatılıyor"), m_altSatir);
    m_kapanisEtiketi->hide();
    m_cevrimdisiEtiketi = new QLabel(m_altSatir);
    m_cevrimdisiEtiketi->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold"));
    m_cevrimdisiEtiketi->hide();
    alt->addStretch();
    alt->addWidget(m_cevrimdisiEtiketi);
    alt->addWidget(m_kapanisEtiketi);
    // Stretch factor 1 lets the progress bar take the space freed when programkapa hides the
    // navigator and the update button.
    alt->addWidget(m_ilerleme, 1);
    alt->addWidget(m_guncel);
    alt->addWidget(m_cikis);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(6, 6, 6, 6);
    duzen->addWidget(m_grid, 1);
    duzen->addWidget(m_altSatir);

    connect(m_guncel, &QPushButton::clicked, this, &TPanelForm::GuncelButonClick);
    connect(m_cikis, &QPushButton::clicked, this, &TPanelForm::programkapa);
    connect(&m_panel, &Panel::kapanisIlerledi, this, &TPanelForm::kapanisIlerledi);
    // While an update runs, the update button stays disabled; this lambda and GuncelButonClick are
    // the only places that enable it again.
    connect(&m_panel, &Panel::guncellemeBitti, this, [this] { m_guncel->setEnabled(true); });
    connect(&m_panel, &Panel::bitti, this, &TPanelForm::panelBitti);
    // The lambda captures the grid, not the form; the destructor clears it, so the Panel keeps no
    // callback into the destroyed grid.
    m_panel.setDuzenlemeSorusu([grid] { return grid->duzenleniyor(); });
    // The offline state is polled once a second: each tick reads the arbiter and its count of
    // queued passes from the Panel.
    auto *cevrimdisi = new QTimer(this);
    connect(cevrimdisi, &QTimer::timeout, this, &TPanelForm::cevrimdisiGoster);
    cevrimdisi->start(1000);

    // Without a tray at construction m_simge stays null, and closeEvent reads that null to decide
    // between hiding and minimising.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_simge = new QSystemTrayIcon(panelSimgesi(), this);
        m_simge->setToolTip(kIpucu);
        auto *menu = new QMenu(this);
        menu->addAction(QStringLiteral("Göster"), this, &TPanelForm::GosterClick);
        menu->addAction(QStringLiteral("Kapat"), this, &TPanelForm::programkapa);
        m_simge->setContextMenu(menu);
        connect(m_simge, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason neden) {
            // Only a double click brings the window back; the context menu offers the same through
            // "Göster".
            if (neden == QSystemTrayIcon::DoubleClick)
                GosterClick();
        });
        m_simge->show();
    }
}

TPanelForm::~TPanelForm()
{
    // Setting an empty function removes the callback that captured this window's grid.
    m_panel.setDuzenlemeSorusu({});
}

void TPanelForm::FormCreate(const QString &ayarDosyasi)
{
    // On failure the model is never bound, so the grid stays empty and the navigator is never
    // created; the Panel's error text is shown.
    if (!m_panel.FormCreate(ayarDosyasi)) {
        m_guncel->setEnabled(false);
        Messages::error(this, m_panel.hata());
        return;
    }
    DataSet *cihaztable = m_panel.datalar()->cihaztable();
    m_model->setSourceModel(cihaztable);
    // Each call fetches datalar() anew, and a null result yields std::nullopt, so the model shows
    // no state instead of reading through a dropped object.
    m_model->setDurumlar([this](int id) {
        const PanelDatalar *datalar = m_panel.datalar(); // gone once the panel has closed
        return datalar ? datalar->okunanDurum(id) : std::nullopt;
    });
    // durumlarOkundu only tells the model to repaint; the values themselves come back through the
    // callback above.
    connect(m_panel.datalar(), &PanelDatalar::durumlarOkundu, m_model, &CihazGridModeli::durumlarDegisti);
    m_grid->setModel(m_model);
    Grid::followCurrentRow(m_grid, cihaztable);

    // Columns in the grid's order; the table's others are not shown.
    QHeaderView *baslik = m_grid->horizontalHeader();
    // First, every column whose name is not in kolonlar() is hidden, so the table's other columns
    // never show.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnHidden(c, !CihazGridModeli::kolonlar().contains(m_model->kolonAdi(c)));
    // Then each listed column is moved to the visual position of its index in kolonlar(). Moving
    // in list order works because a move to position i only shifts sections at or after i. For
    // example, if durum is third in the list, its section ends at visual index 2. A name the model
    // lacks gives -1 and is skipped.
    for (int i = 0; i < CihazGridModeli::kolonlar().size(); ++i) {
        const int c = m_model->kolon(CihazGridModeli::kolonlar().at(i));
        if (c >= 0)
            baslik->moveSection(baslik->visualIndex(c), i);
        const auto &secenekler = CihazGridModeli::secenekler(CihazGridModeli::kolonlar().at(i));
        // Only columns with a fixed set of choices get a SecimDelegesi; the grid is its parent and
        // owns it.
        if (c >= 0 && !secenekler.isEmpty())
            m_grid->setItemDelegateForColumn(c, new SecimDelegesi(secenekler, m_grid));
    }
    // Widths are in pixels by column name; the stretched last section takes whatever remains.
    const QList<QPair<const char *, int>> genislikler
        = {{"aktif", 48},  {"cihazno", 56},  {"cihazadi", 170}, {"baglantitipi", 96}, {"makineno", 56},
           {"portno", 60}, {"baudrate", 76}, {"ipadres", 120},  {"ipport", 64},       {"durum", 150}};
    for (const auto &[ad, genislik] : genislikler)
        m_grid->setColumnWidth(m_model->kolon(QString::fromLatin1(ad)), genislik);

    // The commands and the navigator exist only after a successful start, which is why both
    // pointers begin null and programkapa checks m_navigator.
    m_komutlar = new ListCommands(cihaztable, this);
    m_navigator = new RecordNavigator(cihaztable, m_altSatir, m_komutlar);
    // Index 0 places the navigator left of the stretch added in the constructor, while the other
    // widgets stay right-aligned.
    static_cast<QHBoxLayout *>(m_altSatir->layout())->insertWidget(0, m_navigator);
}

void TPanelForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent fires on every show, including a return from the tray; FormShow refreshes the
    // title each time but connects only once.
    FormShow();
}

void TPanelForm::FormShow()
{
    setWindowTitle(m_panel.baslik());
    // m_ilkGosterim keeps CihazlaraBaglan to the first show, so hiding to the tray and showing
    // again does not reconnect the devices.
    if (!m_ilkGosterim)
        return;
    m_ilkGosterim = false;
    m_panel.CihazlaraBaglan();
}

void TPanelForm::cevrimdisiGoster()
{
    const GecisHakemi *hakem = m_panel.hakem();
    // A null arbiter, before the start or after the closing, counts as online. Passes still
    // waiting in the log keep the label up even after the database answers again, until their
    // count falls to 0.
    const bool cevrimdisi = hakem && (hakem->cevrimdisi() || hakem->gunlukteBekleyen() > 0);
    m_cevrimdisiEtiketi->setVisible(cevrimdisi);
    if (cevrimdisi)
        m_cevrimdisiEtiketi->setText(QStringLiteral("Veritabanına ulaşılamıyor: çevrimdışı karar veriliyor, %1 geçiş "
                                                    "kayıt bekliyor")
                                         .arg(hakem->gunlukteBekleyen()));
    const QString baslik = cevrimdisi ? m_panel.baslik() + QStringLiteral(" - Çevrimdışı") : m_panel.baslik();
    // The title is compared before it is set, so the once-a-second tick leaves an unchanged title
    // alone.
    if (windowTitle() != baslik)
        setWindowTitle(baslik);
}

void TPanelForm::GosterClick()
{
    // showNormal restores a minimised window; show alone would leave it minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    // raise and activateWindow bring the window in front even when it was already visible behind
    // others.
    raise();
    activateWindow();
}

void TPanelForm::closeEvent(QCloseEvent *event)
{
    // The application's quit closes every window first and gives up on one that
    // refuses: once the panel has ended, the window lets itself be closed.
    if (m_bitti) {
        event->accept();
        return;
    }
    // The window's close command keeps the panel working in the background: in the
    // notification area, or minimised where the desktop has none. Only "Çıkış" and
    // "Kapat" end it.
    event->ignore();
    if (m_simge)
        hide();
    else
        showMinimized();
}

void TPanelForm::programkapa()
{
    // A closing that is under way is not begun again: it ends the program anyway.
    if (m_panel.kapaniyor())
        return;
    // Declining the question leaves everything as it was; past this point the controls are locked
    // for the closing.
    if (!Messages::question(this, QStringLiteral("Programdan çıkmak istediğinize emin misiniz? "), QString()))
        return;
    if (m_navigator)
        m_navigator->hide();
    m_guncel->hide();
    m_cikis->setEnabled(false);
    // Editing is switched off so no cell change reaches the table while the links are being
    // closed.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The bar counts closed links against the size of the device list, and kapanisIlerledi sets
    // its value; with 12 devices the range is 0 to 12.
    m_ilerleme->setRange(0, int(m_panel.CihazListesi().size()));
    m_ilerleme->setValue(0);
    m_ilerleme->show();
    m_kapanisEtiketi->show();
    m_panel.kapanisiBaslat();
}

void TPanelForm::panelBitti()
{
    // This flag must be set before the queued quit below, so that closeEvent accepts the close
    // then.
    m_bitti = true;
    // Queued: the panel is still inside its closing poll.
    QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TPanelForm::kapanisIlerledi(int kapanan, int)
{
    // The total is ignored, because programkapa fixed the bar's range from the device list.
    m_ilerleme->setValue(kapanan);
}

void TPanelForm::GuncelButonClick()
{
    // The button is disabled first so a second click cannot start another update while one runs.
    m_guncel->setEnabled(false);
    m_panel.BaglantilariGuncelle();
    // If the Panel reports no update under way once the call returns, the button is enabled at
    // once instead of waiting for guncellemeBitti.
    if (!m_panel.guncelleniyor())
        m_guncel->setEnabled(true);
}
