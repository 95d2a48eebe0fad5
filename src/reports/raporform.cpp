/*
 * The report window: it gathers a request from its boxes, checks it with Rapor::denetle, runs
 * Rapor::hazirla and shows the resulting table in a tree grid through RaporModeli, then previews
 * or exports what is shown. Each showing reads the kind through the raporTipi callback, hides the
 * boxes that kind does not use, and clears both the grid and the selection. During a run, a guard
 * object disables the command block and sets m_calisiyor, and done() checks that flag so the
 * window cannot close mid-run. The deduction kinds also drive the progress window through a
 * callback. Preview and export read the model's table, so they act on the table last shown, even
 * an empty or stopped one.
 */
#include "raporform.h"

#include "command.h"
#include "datalar.h"
#include "filedialogs.h"
#include "grid.h"
#include "gridprint.h"
#include "gridtable.h"
#include "hesapform.h"
#include "messages.h"
#include "personelsecimform.h"
#include "programfolder.h"
#include "rapormodeli.h"
#include "raporyazici.h"
#include "sayikutusu.h"
#include "tarihkutusu.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Closes the progress window and gives the report window back, also when a run fails.
class CalismaSuresi
{
public:
    // Disables the commands and marks the run as going before it starts; the matching steps are in
    // the destructor, so they happen on a normal return and on a throw alike.
    CalismaSuresi(QWidget *komutlar, Thesapform *hesapform, bool &calisiyor)
        : m_komutlar(komutlar)
        , m_hesapform(hesapform)
        , m_calisiyor(calisiyor)
    {
        m_komutlar->setEnabled(false);
        m_calisiyor = true;
    }
    // Ends the progress window only when one was given; the caller passes null for kinds without a
    // deduction run, so a window that was never opened is not closed.
    ~CalismaSuresi()
    {
        if (m_hesapform)
            m_hesapform->bitir();
        m_komutlar->setEnabled(true);
        m_calisiyor = false;
    }

private:
    QWidget *m_komutlar;
    Thesapform *m_hesapform;
    // A reference to the window's own flag, so done() sees the run for as long as this object
    // lives.
    bool &m_calisiyor;
};

} // namespace

// Builds the boxes, the commands and the grid and wires the buttons; the kind is not read here but
// in FormShow, each time the window is shown.
Traporform::Traporform(Tdatalar &datalar, Thesapform *hesapform, std::function<int()> raporTipi, QWidget *parent)
    : QDialog(parent)
    , m_datalar(datalar)
    , m_hesapform(hesapform)
    , m_raporTipi(std::move(raporTipi))
    , m_model(new RaporModeli(this))
{
    setObjectName(QStringLiteral("Traporform"));
    setWindowTitle(QStringLiteral("Raporlar"));

    auto *secimGrup = new QGroupBox(QStringLiteral("Personel Seçimi"), this);
    m_personelSec = new QPushButton(QStringLiteral("Personel Seçimi"), secimGrup);
    m_personelSec->setObjectName(QStringLiteral("personelsec_buton"));
    m_tumPersonel = new QCheckBox(QStringLiteral("Tüm Personel"), secimGrup);
    m_tumPersonel->setObjectName(QStringLiteral("tumpersonel"));
    auto *sl = new QVBoxLayout(secimGrup);
    sl->addWidget(m_personelSec);
    sl->addWidget(m_tumPersonel);

    m_tarihGrup = new QGroupBox(QStringLiteral("Tarih Seçimi"), this);
    m_tarihGrup->setObjectName(QStringLiteral("TarihGrup"));
    m_tarihinden = new TarihKutusu(m_tarihGrup);
    m_tarihinden->setObjectName(QStringLiteral("tarihinden"));
    m_tarihine = new TarihKutusu(m_tarihGrup);
    m_tarihine->setObjectName(QStringLiteral("tarihine"));
    auto *tl = new QFormLayout(m_tarihGrup);
    tl->addRow(QStringLiteral("    Tarihinden"), m_tarihinden);
    tl->addRow(QStringLiteral("    Tarihine"), m_tarihine);

    m_limitGrup = new QGroupBox(QStringLiteral("Giriş Üst Sınırı"), this);
    m_limitGrup->setObjectName(QStringLiteral("LimitGrup"));
    // A count of entries: a whole number, refused with a message when it is not one.
    m_limit = new SayiKutusu(ColumnLimit::fromColumnType(QStringLiteral("int(11) unsigned")),
                             QStringLiteral("Giriş Limit"), m_limitGrup);
    m_limit->setText(QStringLiteral("0"));
    m_limit->setObjectName(QStringLiteral("LimitEdit"));
    m_limitKontrol = new QCheckBox(QStringLiteral("Sadece Limiti Aşanları Göster"), m_limitGrup);
    m_limitKontrol->setObjectName(QStringLiteral("LimitKontrolBox"));
    // Ticked at the start, as RaporIstegi's sadeceLimitiAsanlar is by default.
    m_limitKontrol->setChecked(true);
    auto *ll = new QFormLayout(m_limitGrup);
    ll->addRow(QStringLiteral("    Giriş Limit"), m_limit);
    ll->addRow(m_limitKontrol);

    auto *raporCikar = new QPushButton(QStringLiteral("Rapor Çıkar"), this);
    raporCikar->setObjectName(QStringLiteral("raporcikar_buton"));
    // Enter in the window runs the report.
    raporCikar->setDefault(true);
    auto *onizleme = new QPushButton(QStringLiteral("  Önizleme   "), this);
    onizleme->setObjectName(QStringLiteral("onizleme_buton"));
    auto *aktar = new QPushButton(QStringLiteral("Excel'e Aktar"), this);
    aktar->setObjectName(QStringLiteral("cxButton1"));
    auto *kapat = new QPushButton(QStringLiteral("Kapat "), this);
    kapat->setObjectName(QStringLiteral("kapat_buton"));
    auto *dugmeler = new QGridLayout;
    dugmeler->addWidget(raporCikar, 0, 0);
    dugmeler->addWidget(onizleme, 0, 1);
    dugmeler->addWidget(aktar, 1, 0);
    dugmeler->addWidget(kapat, 1, 1);

    // The commands are one block, given back only when a run has ended.
    m_komutlar = new QWidget(this);
    auto *ust = new QHBoxLayout(m_komutlar);
    ust->setContentsMargins(0, 0, 0, 0);
    ust->addWidget(secimGrup);
    ust->addWidget(m_tarihGrup);
    ust->addWidget(m_limitGrup);
    ust->addStretch();
    ust->addLayout(dugmeler);

    m_aciklama = new QLabel(this);
    m_aciklama->setObjectName(QStringLiteral("aciklama"));
    m_aciklama->setStyleSheet(QStringLiteral("QLabel { background-color: #B0CBF0; font-weight: bold; padding: 4px; "
                                             "border: 1px solid #8FAEDB; }"));
    m_grid = new QTreeView(this);
    m_grid->setObjectName(QStringLiteral("RaporGrid"));
    m_grid->setModel(m_model);
    Grid::applyStyle(m_grid);
    // The groups are always open: no branch marks that offer to close them.
    m_grid->setStyleSheet(m_grid->styleSheet() + QStringLiteral("QTreeView::branch { image: none; }"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With items not expandable and no root decoration, the grid stays as tabloyuGoster's
    // expandAll leaves it.
    m_grid->setItemsExpandable(false);
    m_grid->setExpandsOnDoubleClick(false);
    m_grid->setRootIsDecorated(false);
    m_grid->setIndentation(14);
    m_grid->setSortingEnabled(false);
    m_grid->header()->setSectionsMovable(false);
    m_grid->header()->setStretchLastSection(false);
    m_grid->header()->setSectionResizeMode(QHeaderView::Stretch); // the columns share the width

    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(m_komutlar);
    duzen->addWidget(m_aciklama);
    duzen->addWidget(m_grid, 1);
    resize(900, 620);

    // Ticking "Tüm Personel" disables the picker. Unticking also drops the selection, which may be
    // the kTumu that raporcikar_butonClick put there, so a later run needs a new pick or it is
    // warned with kSecimYok.
    connect(m_tumPersonel, &QCheckBox::toggled, this, [this](bool tumu) {
        m_personelSec->setEnabled(!tumu);
        if (!tumu)
            m_secim.clear();
    });
    Command::connect(m_personelSec, this, [this] { personelSec(); });
    Command::connect(raporCikar, this, [this] { raporcikar_butonClick(); });
    Command::connect(onizleme, this, [this] { onizleme_butonClick(); });
    Command::connect(aktar, this, [this] { cxButton1Click(); });
    // Kapat goes through reject and so through done(), which ignores it while a run is going.
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
}

const RaporTablosu &Traporform::tablo() const
{
    return m_model->tablo();
}

void Traporform::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void Traporform::FormShow()
{
    // Without a callback the kind falls back to GirisSayilari. The int is cast straight to
    // RaporTuru, so it must be one of the enum's numbers: 0, 1, 2 or 10.
    m_tur = m_raporTipi ? RaporTuru(m_raporTipi()) : RaporTuru::GirisSayilari;
    // Only the personnel list has no period, and only the entry counts use the limit.
    m_tarihGrup->setVisible(m_tur != RaporTuru::PersonelListesi);
    m_limitGrup->setVisible(m_tur == RaporTuru::GirisSayilari);
    // The last run's rows belong to another kind's columns.
    tabloyuGoster(Rapor::bos(m_tur, raporBasligi(m_tur)));
    m_secim.clear();
    // The picker's enabled state is made to follow the tick box as it stands now.
    m_personelSec->setEnabled(!m_tumPersonel->isChecked());
}

// Ignores every close while m_calisiyor is set. Otherwise it clears the selection and unticks "Tüm
// Personel", whose toggled handler enables the picker again.
void Traporform::done(int result)
{
    // The run goes on inside this window's command; it is stopped with "İptal".
    if (m_calisiyor)
        return;
    m_secim.clear();
    m_tumPersonel->setChecked(false);
    QDialog::done(result);
}

// The picker is modal; cancelling it leaves the earlier selection as it was.
void Traporform::personelSec()
{
    Tpersonelsecimform secim(m_datalar, this);
    if (secim.exec() == QDialog::Accepted)
        m_secim = secim.idlistesi();
}

// Copies the boxes as they are: the limit stays text and an empty date box gives an invalid date,
// both for Rapor::denetle to judge.
RaporIstegi Traporform::istek() const
{
    RaporIstegi i;
    i.tur = m_tur;
    i.secim = m_secim;
    i.tarihinden = m_tarihinden->tarih();
    i.tarihine = m_tarihine->tarih();
    i.limit = m_limit->text();
    i.sadeceLimitiAsanlar = m_limitKontrol->isChecked();
    return i;
}

void Traporform::raporcikar_butonClick()
{
    // The tick becomes kTumu only here, at run time, so the request built below carries it.
    if (m_tumPersonel->isChecked())
        m_secim = Rapor::kTumu;
    // Only the kind that shows the limit box checks it. m_limit is stored as a QLineEdit but was
    // built as a SayiKutusu, which makes the cast hold; its check gives its own message, so a
    // refusal just returns.
    if (m_tur == RaporTuru::GirisSayilari && !static_cast<SayiKutusu *>(m_limit)->denetle())
        return;
    const RaporIstegi i = istek();
    switch (Rapor::denetle(i)) {
    case Rapor::Denetim::SecimYok:
        Messages::warning(this, Rapor::kSecimYok);
        return;
    case Rapor::Denetim::TarihYok:
        Messages::warning(this, Rapor::kTarihYok);
        return;
    // An end date before the start is dropped without a message.
    case Rapor::Denetim::TarihTers:
        return;
    case Rapor::Denetim::Calistir:
        break;
    }

    // Only kinds 0 and 1 run deductions, so only they hand the progress window to the guard.
    const bool hesapli = i.tur == RaporTuru::Ayrintili || i.tur == RaporTuru::Genel;
    const DeductionSettings ayarlar{m_datalar.ayarlar().engine.ekCikisSaat, m_datalar.ayarlar().kotaAsimi != 0};
    // The first call comes with 0 done and opens the progress window with the count; later calls
    // move it on. Returning false when the window reports a cancel stops the run; with no progress
    // window the run always goes on to its end.
    auto ilerleme = [this](int yapilan, int toplam) {
        if (!m_hesapform)
            return true;
        if (yapilan == 0)
            m_hesapform->baslat(Rapor::kHesapBasligi, toplam, true);
        else
            m_hesapform->ilerle(yapilan);
        return !m_hesapform->iptalEdildi();
    };
    // Filled inside the try; a throw leaves it unused.
    RaporTablosu tablo;
    try {
        // The progress window goes and the window takes commands again before any box.
        const CalismaSuresi calisma(m_komutlar, hesapli ? m_hesapform : nullptr, m_calisiyor);
        tablo = Rapor::hazirla(m_datalar.isci(), ayarlar, i, ilerleme);
    } catch (...) {
        // Nothing of a failed run stays on show as if it were the report.
        tabloyuGoster(Rapor::bos(i.tur, Rapor::aciklama(i)));
        // Rethrown so the caller still hears of the failure, while the grid already shows an empty
        // table under the request's caption.
        throw;
    }
    // A stopped run still comes back as a table: it is shown with the stop note in its caption,
    // and the warning comes after.
    tabloyuGoster(tablo);
    if (tablo.durduruldu)
        Messages::warning(this, Rapor::kDurduruldu);
}

// Resets the model and sets the caption, adding a note when the run was stopped. It then opens
// every group and walks the tree, making each group heading span all columns.
void Traporform::tabloyuGoster(const RaporTablosu &tablo)
{
    m_model->setTablo(tablo);
    m_aciklama->setText(tablo.durduruldu ? tablo.aciklama + QStringLiteral(" — hesap durduruldu, rapor gösterilmiyor")
                                         : tablo.aciklama);
    // Every group is opened here, because the grid does not let the user open them by hand.
    m_grid->expandAll();
    // Group headings run across the row.
    std::function<void(const QModelIndex &)> yay = [&](const QModelIndex &ust) {
        for (int r = 0; r < m_model->rowCount(ust); ++r) {
            const QModelIndex i = m_model->index(r, 0, ust);
            if (m_model->grupSatiri(i)) {
                m_grid->setFirstColumnSpanned(r, ust, true);
                yay(i);
            }
        }
    };
    // An empty index is the root, so the walk starts at the top level.
    yay({});
}

void Traporform::onizleme_butonClick()
{
    // Previews whatever table is on show, even an empty one.
    const RaporTablosu &t = tablo();
    GridPrint::preview(t.gridTable(), t.baslik, this, t.altBaslik());
}

void Traporform::cxButton1Click()
{
    const RaporTablosu &t = tablo();
    // A table with no data rows is not exported, whatever its footers; this also skips stopped
    // runs.
    if (t.veriSatiriSayisi() == 0)
        return;
    // The suggested name is the report's title, with the .xlsx extension, in the program's
    // Documents folder.
    const QString klasor = ProgramFolder::path() + QStringLiteral("Documents");
    QString ad
        = FileDialogs::saveFileName(this, QStringLiteral("Excel'e Aktar"),
                                    QDir(klasor).filePath(t.baslik + QStringLiteral(".xlsx")), RaporYazici::filtre());
    // An empty name means the dialog was cancelled.
    if (ad.isEmpty())
        return;
    // A name without a known extension gets .xlsx added. A write failure comes back as ExportError
    // and is left to the caller.
    RaporYazici::yaz(t, RaporYazici::uzantili(ad));
}
