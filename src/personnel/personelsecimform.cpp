/*
 * Lets the user narrow the personnel cards held in m_secim and hands back the chosen ids and card
 * numbers. Every edit in the two range boxes and every tick change in the four code lists calls
 * DoFilter, which gathers all six conditions and passes them to m_secim. The grid shows m_secim's
 * filtered list directly, so it follows each change without a new query. FormShow reloads the
 * cards and codes on each show the program triggers, and FormClose clears the boxes whenever the
 * dialog finishes. m_dolduruluyor keeps DoFilter from running while FormShow, FormClose or
 * kosullariGoster set the boxes themselves.
 */
#include "personelsecimform.h"

#include "coklusecim.h"
#include "command.h"
#include "datalar.h"
#include "grid.h"
#include "satirfiltresi.h"
#include "sqlsession.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

Tpersonelsecimform::Tpersonelsecimform(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent)
    , m_datalar(datalar)
{
    setWindowTitle(QStringLiteral("Personel Seçimi"));

    m_grid = new QTableView(this);
    // Grid rows are rows of the filter, not of the loaded table; ciftTik and sonuc expect exactly
    // these row numbers.
    m_grid->setModel(m_secim.liste());
    Grid::applyStyle(m_grid);
    // Several rows can be picked; with two or more selected, BuildList makes that selection the
    // result.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto kartSecimi = [this] {
        auto *c = new QComboBox(this);
        c->setEditable(true);
        // A typed card number is not added to the list; the edit text alone is the range end that
        // DoFilter reads through currentText.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->completer()->setCompletionMode(QCompleter::PopupCompletion);
        // editTextChanged fires on each keystroke as well as on a pick from the popup, so the
        // filter follows typing.
        connect(c, &QComboBox::editTextChanged, this, &Tpersonelsecimform::DoFilter);
        return c;
    };
    m_kartindan = kartSecimi();
    m_kartina = kartSecimi();
    auto cokluSecim = [this](const char *ad) {
        auto *c = new CokluSecim(this);
        c->setObjectName(QString::fromLatin1(ad));
        connect(c, &CokluSecim::tiklerDegisti, this, &Tpersonelsecimform::DoFilter);
        return c;
    };
    m_gruplar = cokluSecim("ccbCalismaGrubu");
    m_sirketler = cokluSecim("ccbSirket");
    m_departmanlar = cokluSecim("ccbDepartman");
    m_bolumler = cokluSecim("ccbBolum");

    auto *kutu = new QGroupBox(QStringLiteral("Personel Seçimi"), this);
    auto *form = new QFormLayout(kutu);
    form->addRow(QStringLiteral("Kartından"), m_kartindan);
    form->addRow(QStringLiteral("Kartına"), m_kartina);
    form->addRow(QStringLiteral("Hesap Grubu :"), m_gruplar);
    form->addRow(QStringLiteral("Şirket :"), m_sirketler);
    form->addRow(QStringLiteral("Departman :"), m_departmanlar);
    form->addRow(QStringLiteral("Bölüm :"), m_bolumler);

    auto *dugmeler = new QDialogButtonBox(this);
    QPushButton *tamam = dugmeler->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    dugmeler->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole);
    tamam->setDefault(true);
    connect(dugmeler, &QDialogButtonBox::accepted, this, [this] {
        // The dialog is accepted only when Command::run returns true; otherwise it stays open with
        // its conditions.
        if (Command::run(this, [this] { BuildList(); }))
            accept();
    });
    connect(dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *sag = new QVBoxLayout;
    sag->addWidget(kutu);
    sag->addStretch();
    sag->addWidget(dugmeler);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(sag);
    resize(760, 480);

    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The double click toggles the range to that one card; kosullariGoster then writes the new
        // range into the boxes.
        m_secim.ciftTik(index.row());
        kosullariGoster();
    });
}

void Tpersonelsecimform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show the program triggers reloads; a spontaneous one from the window system keeps the
    // current conditions.
    if (!event->spontaneous())
        Command::run(this, [this] { FormShow(); });
}

void Tpersonelsecimform::done(int result)
{
    // done covers accept, reject and close alike, so the boxes are cleared before every hide;
    // m_sonuc is kept.
    FormClose();
    QDialog::done(result);
}

void Tpersonelsecimform::FormShow()
{
    // Clearing and refilling the boxes fires editTextChanged; without the guard each step would
    // filter on half-set boxes.
    m_dolduruluyor = true;
    m_secim.yukle(m_datalar.baglanti());
    const QStringList kartnolar = m_secim.kartnolar();
    for (QComboBox *c : {m_kartindan, m_kartina}) {
        c->clear();
        c->addItems(kartnolar);
        // Both ends empty means no range condition until both are given again.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    auto doldur = [this](CokluSecim *c, const QString &tablo) {
        const SqlRows r = m_datalar.isci().select(QStringLiteral("select id, aciklama from %1 order by id").arg(tablo));
        QList<QPair<QString, QString>> girdiler;
        for (const QVariantList &row : r.rows())
            girdiler.append({row.value(1).toString(), row.value(0).toString()});
        c->doldur(girdiler);
    };
    doldur(m_gruplar, QStringLiteral("grup"));
    doldur(m_sirketler, QStringLiteral("kodlar_sirket"));
    doldur(m_departmanlar, QStringLiteral("kodlar_departman"));
    doldur(m_bolumler, QStringLiteral("kodlar_bolum"));
    // These columns stay in the model for the filter and for sonuc; only the grid hides them.
    for (int c : {PersonelSecimi::Id, PersonelSecimi::SirketKod, PersonelSecimi::BolumKod, PersonelSecimi::DepartmanKod,
                  PersonelSecimi::HesapKod})
        m_grid->setColumnHidden(c, true);
    m_dolduruluyor = false;
    // One filter pass with the final state of the boxes, after the guard is lifted.
    DoFilter();
}

void Tpersonelsecimform::FormClose()
{
    m_dolduruluyor = true;
    for (QComboBox *c : {m_kartindan, m_kartina}) {
        c->clear();
        c->setEditText(QString());
    }
    for (CokluSecim *c : {m_gruplar, m_sirketler, m_departmanlar, m_bolumler})
        c->temizle();
    m_dolduruluyor = false;
    // The next show starts with the cursor in the first range box.
    m_kartindan->setFocus();
}

void Tpersonelsecimform::DoFilter()
{
    if (m_dolduruluyor)
        return;
    SecimKosullari k;
    k.kartindan = m_kartindan->currentText();
    k.kartina = m_kartina->currentText();
    k.departmanlar = m_departmanlar->degerler();
    k.sirketler = m_sirketler->degerler();
    k.bolumler = m_bolumler->degerler();
    k.gruplar = m_gruplar->degerler();
    m_secim.setKosullar(k);
}

void Tpersonelsecimform::kosullariGoster()
{
    // The double click set the range; the boxes show it without filtering again.
    m_dolduruluyor = true;
    m_kartindan->setEditText(m_secim.kosullar().kartindan);
    m_kartina->setEditText(m_secim.kosullar().kartina);
    m_dolduruluyor = false;
}

void Tpersonelsecimform::BuildList()
{
    QList<int> secili;
    // With one or no row selected, sonuc returns every row the filter currently shows.
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        secili << i.row();
    // m_sonuc changes only here, so idlistesi and kartlistesi give the last "Tamam" result.
    m_sonuc = m_secim.sonuc(secili);
}
