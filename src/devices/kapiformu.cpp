/*
 * Builds the dialog shared by the door windows and runs a pass through the pass engine. The
 * constructor fills a GecisOrtami from the stored settings and the movements view, with this
 * window as the receiver of verdicts. It then lays out the door group, the terminal group and the
 * buttons row. Subclasses then call cihazGridiKur to fill the terminal group and dugmeEkle to add
 * buttons; both rely on layouts the constructor made. gecis and numaraliGecis run the engine
 * inside Command::run and set m_saklanan only for the length of one pass.
 */
#include "kapiformu.h"

#include "command.h"
#include "datalar.h"
#include "dataset.h"
#include "geciskontrol.h"
#include "gecisortami.h"
#include "grid.h"
#include "hareketgorunumu.h"
#include "kolonmodeli.h"
#include "listcommands.h"
#include "numaraligecis.h"
#include "recordnavigator.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSerialPort>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace {

// Row numbers are hidden and the last column stretches, so the grid fills its group box across.
QTableView *yeniGrid(QWidget *parent)
{
    auto *grid = new QTableView(parent);
    Grid::applyStyle(grid);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

KapiFormu::KapiFormu(Tdatalar &datalar, const Clock &clock, QWidget *parent)
    : QDialog(parent)
    , m_datalar(datalar)
    , m_cihazlar(datalar.cihaztable())
    , m_kapiGridi(yeniGrid(this))
    , m_cihazGridi(yeniGrid(this))
{
    setWindowTitle(QStringLiteral("Kapı / Cihaz Ayarları"));
    resize(920, 600);

    // With no movements table, m_hareketGorunumu stays empty and the engine's hareketler below is
    // null.
    if (DataSet *harekettable = datalar.harekettable())
        m_hareketGorunumu = std::make_unique<DataSetHareketGorunumu>(*harekettable);
    m_ortam = std::make_unique<GecisOrtami>(datalar.isci(), clock);
    m_ortam->settings = datalar.ayarlar().engine;
    m_ortam->hareketSilLimit = datalar.ayarlar().hareketSilLimit;
    m_ortam->hareketSilSayi = datalar.ayarlar().hareketSilSayi;
    m_ortam->hareketler = m_hareketGorunumu.get();
    // The engine hands each verdict to this window through KararAlici::cihazagonder, which the
    // terminal-family subclass overrides.
    m_ortam->alici = this;

    // Doors: name, entry and exit terminal chosen by the terminal's name.
    DataSet *kapilar = datalar.kapitable();
    // The terminal table is read each time the lambda is called, so the door grid's choices follow
    // terminals added or renamed later. Each entry pairs cihazno, the stored value, with cihazadi,
    // the shown text.
    const auto cihazSecenekleri = [this] {
        KolonModeli::Secenekler s;
        for (int r = 0; r < m_cihazlar->rowCount(); ++r) {
            const QSqlRecord row = m_cihazlar->record(r);
            s.append({row.value(QStringLiteral("cihazno")), row.value(QStringLiteral("cihazadi")).toString()});
        }
        return s;
    };
    auto *kapiModeli
        = new KolonModeli({{QStringLiteral("kapiadi"), QStringLiteral("Kapı Adı")},
                           {QStringLiteral("giris_cihaz_id"), QStringLiteral("Giriş Cihazı"), cihazSecenekleri},
                           {QStringLiteral("cikis_cihaz_id"), QStringLiteral("Çıkış Cihazı"), cihazSecenekleri}},
                          this);
    kapiModeli->setSourceModel(kapilar);
    kapiModeli->goster(m_kapiGridi);
    Grid::followCurrentRow(m_kapiGridi, kapilar);
    auto *kapiKomutlari = new ListCommands(kapilar, this);
    auto *yeniSatir = new QPushButton(QStringLiteral("yeni bir satır eklemek için tıklayınız"), this);
    yeniSatir->setFlat(true);
    // The flat button fires the same "new" action of the door commands that the navigator below is
    // given.
    connect(yeniSatir, &QPushButton::clicked, kapiKomutlari->yeni(), &QAction::trigger);

    auto *kapiKutusu = new QGroupBox(QStringLiteral("Kapılar"), this);
    auto *kapiDuzeni = new QVBoxLayout(kapiKutusu);
    kapiDuzeni->addWidget(m_kapiGridi);
    kapiDuzeni->addWidget(yeniSatir);
    kapiDuzeni->addWidget(new RecordNavigator(kapilar, kapiKutusu, kapiKomutlari));

    auto *cihazKutusu = new QGroupBox(QStringLiteral("Cihazlar"), this);
    m_cihazAlani = new QVBoxLayout(cihazKutusu);
    m_cihazAlani->addWidget(m_cihazGridi);

    auto *kapat = new QPushButton(QStringLiteral("Kapat"), this);
    connect(kapat, &QPushButton::clicked, this, &QDialog::accept);
    // The row holds a stretch and then "Kapat"; dugmeEkle inserts before the last item, so added
    // buttons sit between the two.
    m_dugmeler = new QHBoxLayout;
    m_dugmeler->addStretch();
    m_dugmeler->addWidget(kapat);

    auto *duzen = new QVBoxLayout(this);
    // Equal stretch factors make the door and terminal groups share spare height evenly.
    duzen->addWidget(kapiKutusu, 1);
    duzen->addWidget(cihazKutusu, 1);
    duzen->addLayout(m_dugmeler);
}

KapiFormu::~KapiFormu() = default;

// Each call makes a new ListCommands in m_cihazKomutlari and adds another navigator, so a subclass
// calls it once.
void KapiFormu::cihazGridiKur(KolonModeli *model)
{
    model->setSourceModel(m_cihazlar);
    model->goster(m_cihazGridi);
    Grid::followCurrentRow(m_cihazGridi, m_cihazlar);
    m_cihazKomutlari = new ListCommands(m_cihazlar, this);
    m_cihazAlani->addWidget(new RecordNavigator(m_cihazlar, this, m_cihazKomutlari));
}

void KapiFormu::dugmeEkle(QWidget *dugme)
{
    // count() - 1 is the index of "Kapat": with the stretch and "Kapat" alone count is 2, so the
    // first button goes in at 1. A second one also goes in at count() - 1, after the first.
    m_dugmeler->insertWidget(m_dugmeler->count() - 1, dugme);
}

KolonModeli *KapiFormu::seriCihazModeli(QObject *parent)
{
    return new KolonModeli({{QStringLiteral("aktif"), QStringLiteral("Aktif"), {}, true},
                            {QStringLiteral("cihazno"), QStringLiteral("Cihaz No")},
                            {QStringLiteral("cihazadi"), QStringLiteral("Cihaz Adı")}},
                           parent);
}

bool KapiFormu::seriPortuAc(QSerialPort &port, qint32 baudRate, int parity)
{
    // Closing first lets the same port be opened again with new line settings.
    if (port.isOpen())
        port.close();
    // On failure the port stays closed and none of the settings below are applied.
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.setBaudRate(baudRate);
    port.setDataBits(QSerialPort::Data8);
    // The caller passes a QSerialPort::Parity value as an int, e.g. QSerialPort::OddParity.
    port.setParity(QSerialPort::Parity(parity));
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setRequestToSend(false);
    return true;
}

bool KapiFormu::veritabaniAcik() const
{
    // Both must hold: the connection is up and the data is not marked kopuk.
    return m_datalar.isConnected() && !m_datalar.kopuk();
}

void KapiFormu::gecis(const QString &kartno, int cihazno)
{
    // Set for each pass and put back after it: an error box's event loop may bring another
    // pass in the middle of one.
    const bool onceki = std::exchange(m_saklanan, false);
    Command::run(this, [&] { GecisKontrol(*m_ortam, kartno, cihazno); });
    m_saklanan = onceki;
}

bool KapiFormu::numaraliGecis(const NumaraliGecis &gecis, bool saklanan)
{
    const bool onceki = std::exchange(m_saklanan, saklanan);
    // If the engine's call does not complete, sonuc keeps Kaydedilmedi and false is returned, so
    // the terminal keeps the pass.
    NumaraliGecisSonucu sonuc = NumaraliGecisSonucu::Kaydedilmedi;
    Command::run(this, [&] { sonuc = NumaraliGecisKontrol(*m_ortam, gecis); });
    m_saklanan = onceki;
    // Any other result, recorded now or recorded before, returns true.
    return sonuc != NumaraliGecisSonucu::Kaydedilmedi;
}
