/*
 * A dialog for editing personnel cards. On the left, a search box filters the card dataset through
 * SatirFiltresi into a list, and a navigator steps through the rows that list shows. On the right
 * are tabs for the current card's fields, its entry/exit records and its personal permissions.
 * Every field writes straight into the current row whenever the user edits it; kartiGoster reads
 * that row back into the fields whenever the current row changes, the model resets or the list
 * commands report a change. Saving checks the group, formats card numbers, stores through
 * GrupGecmisi and then selects the stored card again; deleting moves the card to the archive
 * through PersonelArsivi::arsivle.
 */
#include "personelform.h"

#include "bolumform.h"
#include "clock.h"
#include "command.h"
#include "datalar.h"
#include "eksikkart.h"
#include "grid.h"
#include "gridsutunlari.h"
#include "grupgecmisi.h"
#include "kartnumarasi.h"
#include "kodtablosu.h"
#include "kurallistesi.h"
#include "kuralsatirlari.h"
#include "listcommands.h"
#include "messages.h"
#include "personelarama.h"
#include "personelarsivi.h"
#include "recordnavigator.h"
#include "sayikutusu.h"
#include "silinenpersonelform.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

// The question sil asks before it archives the card; a refusal leaves everything as it was.
const QString Tpersonelform::kSilmeSorusu = QStringLiteral("Bu personeli silmek istediğinizden emin misiniz? ");
// The warning kaydet shows when the current card has no group, or has group 0.
const QString Tpersonelform::kGrupBos = QStringLiteral("Grup boş bırakılamaz");

namespace {

// Codes shown as their texts; what is edited stays the code.
class KodMetinleri : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only columns listed here are translated, and only for Qt::DisplayRole, so editors and every
    // other role still see the raw code.
    QHash<int, QHash<int, QString>> metinler; // column -> code -> text

    // A null value or a column without a map passes through unchanged. For example, mesaj 3 shows
    // "Günlük Plan Boş", while a code with no text, such as 12, shows as "12".
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant v = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || !metinler.contains(index.column()) || v.isNull())
            return v;
        return metinler.value(index.column()).value(v.toInt(), v.toString());
    }
};

// A column as wide as the longest of its texts needs, plus `ek` (an editor's button).
void tamGoster(QTableView *grid, int column, const QStringList &metinler, int ek)
{
    // Width is measured in pixels with the grid's own font, so the result follows that font.
    int en = 0;
    for (const QString &m : metinler)
        en = qMax(en, grid->fontMetrics().horizontalAdvance(m));
    // The section is Fixed so that a header set to Stretch cannot shrink it below the measured
    // width.
    grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    grid->setColumnWidth(column, en + ek);
}

// The button takes its icon, tooltip and enabled state from the action, so it follows the action's
// state on its own.
QToolButton *dugme(QWidget *parent, QAction *action)
{
    auto *b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    return b;
}

} // namespace

Tpersonelform::Tpersonelform(Tdatalar &datalar, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_datalar(datalar)
    , m_kartlar(datalar.personeltable())
{
    setWindowTitle(QStringLiteral("Personel İşlemleri"));
    // New codes stay within what a card holds; a code numbered above it (from before)
    // is refused on the card rather than stored cut to 255.
    for (const char *sutun : {"sirket_kod", "departman_kod", "bolum_kod"})
        m_kartlar->setRange(QString::fromLatin1(sutun), 0, KodTablosu::kEnBuyukNumara,
                            QStringLiteral("Seçilen kodun numarası %1'ten büyük: kart bu numarayı saklayamaz. Koda "
                                           "%1 ya da daha küçük bir numara verilmeli.")
                                .arg(KodTablosu::kEnBuyukNumara));

    // Left: search, list, navigator.
    m_ara = new QLineEdit(this);
    m_ara->setPlaceholderText(QStringLiteral("Personel Ara"));
    m_ara->setClearButtonEnabled(true);
    // The filter is rebuilt on every change of the search text, wrapped in Command::run like the
    // form's other user actions.
    connect(m_ara, &QLineEdit::textChanged, this,
            [this] { Command::run(this, [this] { cxTextEdit1PropertiesChange(); }); });
    m_filtre = new SatirFiltresi(this);
    m_filtre->setSourceModel(m_kartlar);
    m_liste = new QTableView(this);
    m_liste->setModel(m_filtre);
    Grid::applyStyle(m_liste);
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridSutunlari(m_liste, m_kartlar, {{"kartno", "Kart No"}, {"adi", "Adı"}, {"soyadi", "Soyadı"}});
    // A move in the list sets the dataset's current row, mapped from filtered to source rows;
    // secimiGoster handles the opposite direction.
    connect(m_liste->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (i.isValid())
            m_kartlar->setCurrentRow(m_filtre->mapToSource(i).row());
    });
    // However the current row changes (list, navigator or code), the list selection and the fields
    // both follow it.
    connect(m_kartlar, &DataSet::currentRowChanged, this, [this] {
        secimiGoster();
        kartiGoster();
    });
    // After a reset the fields are read again, because the current row's values may all have
    // changed.
    connect(m_kartlar, &QAbstractItemModel::modelReset, this, &Tpersonelform::kartiGoster);

    auto *komutlar = new ListCommands(m_kartlar, this);
    auto *yeniAction = new QAction(komutlar->yeni()->icon(), QStringLiteral("Yeni"), this);
    auto *silAction = new QAction(komutlar->sil()->icon(), QStringLiteral("Sil"), this);
    auto *kaydetAction = new QAction(komutlar->kaydet()->icon(), QStringLiteral("Kaydet"), this);
    Command::connect(yeniAction, this, [this] { yeni(); });
    Command::connect(silAction, this, [this] { sil(); });
    Command::connect(kaydetAction, this, [this] { kaydet(); });
    // "Kaydet" is usable exactly when the list's own one is.
    kaydetAction->setEnabled(komutlar->kaydet()->isEnabled());
    connect(komutlar->kaydet(), &QAction::changed, kaydetAction,
            [kaydetAction, k = komutlar->kaydet()] { kaydetAction->setEnabled(k->isEnabled()); });
    // The navigator steps through the cards the list shows, never to one the search hides.
    auto *navigator = new RecordNavigator(m_kartlar, this);
    navigator->setShownRows(m_filtre);
    // "İptal" brings back what is stored; the fields show it.
    connect(komutlar, &ListCommands::changed, this, &Tpersonelform::kartiGoster);
    // The form's buttons are inserted after the navigator's first four widgets, in the order
    // listed.
    auto *nl = static_cast<QHBoxLayout *>(navigator->layout());
    int yer = 4;
    for (QAction *a : {yeniAction, silAction, kaydetAction, komutlar->iptal(), komutlar->yenile()})
        nl->insertWidget(yer++, dugme(navigator, a));

    auto *sol = new QVBoxLayout;
    sol->addWidget(m_ara);
    sol->addWidget(m_liste, 1);
    sol->addWidget(navigator);

    // Right: the tabs.
    m_sekmeler = new QTabWidget(this);
    auto *bilgiler = new QWidget(m_sekmeler);
    auto *form = new QFormLayout(bilgiler);
    // The field writes on textEdited, which fires only for user input, so setText in kartiGoster
    // never writes a value back to the card.
    auto alan = [this](const QString &sutun) {
        auto *e = new QLineEdit(this);
        connect(e, &QLineEdit::textEdited, this, [this, sutun](const QString &text) {
            // With no current row (an empty or fully filtered list) the edit is dropped;
            // kartiGoster disables the fields in that case anyway.
            if (m_kartlar->currentRow() >= 0)
                m_kartlar->setData(m_kartlar->index(m_kartlar->currentRow(), m_kartlar->fieldIndex(sutun)), text);
        });
        return e;
    };
    // The combo writes the chosen item's data, a code id or the null of the blank first item.
    // activated fires only on a user choice, never when kartiGoster calls setCurrentIndex.
    auto secim = [this](const QString &sutun) {
        auto *c = new QComboBox(this);
        connect(c, &QComboBox::activated, this, [this, c, sutun] {
            if (m_kartlar->currentRow() >= 0)
                m_kartlar->setData(m_kartlar->index(m_kartlar->currentRow(), m_kartlar->fieldIndex(sutun)),
                                   c->currentData());
        });
        return c;
    };
    // Wraps a combo with a "+" button that opens the code table named by `tablo` under `baslik`.
    auto arti = [this](QComboBox *c, const QString &baslik, const QString &tablo) {
        auto *satir = new QHBoxLayout;
        satir->addWidget(c, 1);
        auto *b = new QToolButton(this);
        b->setText(QStringLiteral("+"));
        connect(b, &QToolButton::clicked, this, [this, baslik, tablo] { kodAc(baslik, tablo); });
        satir->addWidget(b);
        return satir;
    };
    m_kartno = alan(QStringLiteral("kartno"));
    m_kartno->setMaxLength(16);
    m_adi = alan(QStringLiteral("adi"));
    m_soyadi = alan(QStringLiteral("soyadi"));
    // A name is as long as its column holds, never cut when stored.
    for (const auto &[e, sutun] : {std::pair{m_adi, "adi"}, {m_soyadi, "soyadi"}}) {
        // A length of 0 means the column has no known limit, so the editor keeps its default
        // maximum.
        const ColumnLimit sinir = m_kartlar->columnLimit(m_kartlar->fieldIndex(QString::fromLatin1(sutun)));
        if (sinir.length() > 0)
            e->setMaxLength(sinir.length());
    }
    m_grup = secim(QStringLiteral("hesap_kod"));
    m_sirket = secim(QStringLiteral("sirket_kod"));
    m_departman = secim(QStringLiteral("departman_kod"));
    m_bolum = secim(QStringLiteral("bolum_kod"));
    // The wage is read in Turkish ("85,50"); text that is no such number reaches the card
    // as it is, which then refuses to store it, naming the field.
    m_kartlar->setLabel(QStringLiteral("saatucreti_1"), QStringLiteral("Saatlik Ücreti"));
    // The box receives the column's limit and the label that is used when a value is refused.
    m_ucret = new SayiKutusu(m_kartlar->columnLimit(m_kartlar->fieldIndex(QStringLiteral("saatucreti_1"))),
                             QStringLiteral("Saatlik Ücreti"), this);
    connect(m_ucret, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_kartlar->currentRow() >= 0)
            m_kartlar->setData(m_kartlar->index(m_kartlar->currentRow(), m_kartlar->fieldIndex("saatucreti_1")), text);
    });
    form->addRow(QStringLiteral("Kart No"), m_kartno);
    form->addRow(QStringLiteral("Adı"), m_adi);
    form->addRow(QStringLiteral("Soyadı"), m_soyadi);
    form->addRow(QStringLiteral("Grubu"), m_grup);
    form->addRow(QStringLiteral("Şirket"),
                 arti(m_sirket, QStringLiteral("Şirket Kodları"), QStringLiteral("kodlar_sirket")));
    form->addRow(QStringLiteral("Departman"),
                 arti(m_departman, QStringLiteral("Departman Kodları"), QStringLiteral("kodlar_departman")));
    form->addRow(QStringLiteral("Bölüm"),
                 arti(m_bolum, QStringLiteral("Bölüm Kodları"), QStringLiteral("kodlar_bolum")));
    form->addRow(QStringLiteral("Saatlik Ücreti"), m_ucret);
    m_eksik = new QLabel(bilgiler);
    m_eksik->setWordWrap(true);
    m_eksik->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold"));
    form->addRow(m_eksik);
    // Group and wage edits refresh the missing-data warning at once, without waiting for
    // kartiGoster.
    connect(m_grup, &QComboBox::activated, this, &Tpersonelform::eksigiGoster);
    connect(m_ucret, &QLineEdit::textEdited, this, &Tpersonelform::eksigiGoster);
    m_pdks = new QPushButton(QStringLiteral("PDKS Eşitle"), bilgiler);
    m_pdks->setEnabled(false);
    // The button stays disabled and does nothing until setPdksEsitle supplies a function.
    Command::connect(m_pdks, this, [this] {
        if (m_pdksEsitle)
            m_pdksEsitle();
    });
    auto *silinenler = new QPushButton(QStringLiteral("Silinen Personeller"), bilgiler);
    // The archive window is modal; the list here is refreshed the next time this window is shown.
    connect(silinenler, &QPushButton::clicked, this, [this] {
        TSilinenPersonelForm arsiv(m_datalar, this);
        arsiv.exec();
    });
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_pdks);
    dugmeler->addWidget(silinenler);
    dugmeler->addStretch();
    form->addRow(dugmeler);
    m_sekmeler->addTab(bilgiler, QStringLiteral("Personel Bilgileri"));

    // Entry/exit records of the card.
    DataSet *giriscikis = datalar.giriscikistable();
    auto *gcSayfa = new QWidget(m_sekmeler);
    auto *kodlu = new KodMetinleri(this);
    kodlu->setSourceModel(giriscikis);
    // giris_izin is shown as 0 = not granted, 1 = granted.
    kodlu->metinler[giriscikis->fieldIndex(QStringLiteral("giris_izin"))]
        = {{0, QStringLiteral("İzin verilmedi")}, {1, QStringLiteral("İzin verildi ")}};
    const QStringList mesajlar{
        QStringLiteral("Giriş Hakkı Dolmuş"), QStringLiteral("Süresi Dolmuş"),   QStringLiteral("Günlük Plan Boş"),
        QStringLiteral("Plan Yapılmamış"),    QStringLiteral("Hesap Grubu yok"), QStringLiteral("Tanımsız Personel"),
        QStringLiteral("Geçiş İzni verildi"), QStringLiteral("Tanımsız Cihaz"),  QStringLiteral("Mola Sırasında Giriş"),
        QStringLiteral("Giriş Bulunamadı"),   QStringLiteral("İçeride Biri Var")};
    QHash<int, QString> &m = kodlu->metinler[giriscikis->fieldIndex(QStringLiteral("mesaj"))];
    // Message codes start at 1: code 1 shows "Giriş Hakkı Dolmuş" and code 11 shows "İçeride Biri
    // Var"; code 0 and higher codes show as numbers.
    for (int i = 0; i < mesajlar.size(); ++i)
        m.insert(i + 1, mesajlar.at(i));
    m_girisCikis = new QTableView(gcSayfa);
    m_girisCikis->setModel(kodlu);
    Grid::applyStyle(m_girisCikis);
    gridSutunlari(m_girisCikis, giriscikis,
                  {{"tarih", "Tarih"},
                   {"giris_saat", "Giriş"},
                   {"cikis_saat", "Çıkış"},
                   {"giris_izin", "Giriş İzin"},
                   {"mesaj", "Açıklama"}});
    // The texts of the codes are shown whole; the date and times share what is left.
    const int izin = giriscikis->fieldIndex(QStringLiteral("giris_izin"));
    // The 12 extra pixels leave room for the editor's button beside the longest text.
    tamGoster(m_girisCikis, izin, kodlu->metinler.value(izin).values(), 12);
    tamGoster(m_girisCikis, giriscikis->fieldIndex(QStringLiteral("mesaj")), mesajlar, 12);
    Grid::followCurrentRow(m_girisCikis, giriscikis);
    auto *gcKomutlar = new ListCommands(giriscikis, gcSayfa);
    gcKomutlar->setDeleteQuestion(QStringLiteral("Kayıt silinsin mi?"));
    m_girisCikisNavigator = new RecordNavigator(giriscikis, gcSayfa, gcKomutlar);
    auto *gl = new QVBoxLayout(gcSayfa);
    gl->addWidget(m_girisCikis);
    gl->addWidget(m_girisCikisNavigator);
    m_sekmeler->addTab(gcSayfa, QStringLiteral("Giriş Çıkışlar"));

    // Personal permissions of the card: they stand in for a time window of the person's
    // day, so they are shown and edited as the day types window shows its windows.
    DataSet *ozel = datalar.ozeltable();
    auto *ozSayfa = new QWidget(m_sekmeler);
    auto *izinler = new SutunModeli(this);
    izinler->setSourceModel(ozel);
    izinler->sutun(QStringLiteral("tarih"), QStringLiteral("Tarih"));
    izinler->sutun(QStringLiteral("tip"), QStringLiteral("Hesap Tipi"), SutunModeli::Tur::Secim, false, hesapTipleri);
    izinler->sutun(QStringLiteral("basla"), QStringLiteral("Başla"), SutunModeli::Tur::Saat);
    izinler->sutun(QStringLiteral("bitis"), QStringLiteral("Bitiş"), SutunModeli::Tur::Saat);
    izinler->sutun(QStringLiteral("sure"), QStringLiteral("Süre"), SutunModeli::Tur::Saat);
    izinler->sutun(QStringLiteral("giris_sayisi"), QStringLiteral("G.Sayı"));
    auto *ozGrid = new QTableView(ozSayfa);
    Grid::applyStyle(ozGrid);
    izinler->grideKoy(ozGrid);
    ozGrid->setSortingEnabled(false);
    for (int c = 0; c < izinler->columnCount(); ++c)
        ozGrid->setColumnHidden(c, !izinler->gorunur(c));
    // The date leads, as it does on the entry/exit records.
    QHeaderView *ozBaslik = ozGrid->horizontalHeader();
    // Only the visual order changes; the date keeps its logical column, so fieldIndex still finds
    // it.
    ozBaslik->moveSection(ozBaslik->visualIndex(ozel->fieldIndex(QStringLiteral("tarih"))), 0);
    ozBaslik->setSectionResizeMode(QHeaderView::Stretch);
    // The date and the kind are shown whole, with room for their editors' buttons; the
    // short times and the count share what is left.
    tamGoster(ozGrid, ozel->fieldIndex(QStringLiteral("tarih")), {Grid::displayText(QDate(2000, 12, 28))}, 36);
    QStringList tipler;
    for (const Secenek &s : hesapTipleri())
        tipler << s.metin;
    tamGoster(ozGrid, ozel->fieldIndex(QStringLiteral("tip")), tipler, 36);
    Grid::followCurrentRow(ozGrid, ozel);
    // The engine holds a permission on its own date only, so one past midnight would never hold.
    ozel->setBeforePost([ozel] { geceIzniniReddet(ozel); });
    auto *ozKomutlar = new ListCommands(ozel, ozSayfa);
    ozKomutlar->setDeleteQuestion(QStringLiteral("Kayıt silinsin mi?"));
    auto *ol = new QVBoxLayout(ozSayfa);
    ol->addWidget(ozGrid);
    ol->addWidget(new RecordNavigator(ozel, ozSayfa, ozKomutlar));
    m_sekmeler->addTab(ozSayfa, QStringLiteral("Özel İzinler"));

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(sol, 2);
    layout->addWidget(m_sekmeler, 3);
    setFixedSize(900, 520);
}

void Tpersonelform::showEvent(QShowEvent *event)
{
    // Manual intervention is read each time the window shows.
    const bool elle = m_datalar.ayarlar().elleMudahale;
    // Entry/exit records can be edited, and their navigator is visible, only while the manual
    // intervention setting is on.
    m_girisCikis->setEditTriggers(elle ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
    m_girisCikisNavigator->setVisible(elle);
    Command::run(this, [this] {
        // Cards archived, restored or added since (by another program or the command
        // line) show at once; edits not yet stored are kept.
        if (!m_kartlar->hasPendingChanges()) {
            m_kartlar->refresh();
            gosterilenKarta();
        }
        // The code lists are refilled on every showing, so codes added elsewhere appear in the
        // combos.
        kodlariDoldur();
    });
    // The fields and the selection are set again after the refresh above, which may have changed
    // the current row.
    kartiGoster();
    secimiGoster();
    QDialog::showEvent(event);
}

void Tpersonelform::kodlariDoldur()
{
    // Item 0 is blank with null data, so a card without a code, or with a code not in the list,
    // shows an empty choice.
    auto doldur = [](QComboBox *c, DataSet *ds) {
        c->clear();
        c->addItem(QString(), QVariant());
        const int ad = ds->fieldIndex(QStringLiteral("aciklama"));
        const int id = ds->fieldIndex(QStringLiteral("id"));
        // rowCountAll covers every row of the code table, not only the rows already read.
        for (int r = 0; r < ds->rowCountAll(); ++r)
            c->addItem(ds->index(r, ad).data().toString(), ds->index(r, id).data());
    };
    doldur(m_grup, m_datalar.gruptable());
    doldur(m_sirket, m_datalar.sirkettable());
    doldur(m_departman, m_datalar.departmantable());
    doldur(m_bolum, m_datalar.bolumtable());
    kartiGoster();
}

void Tpersonelform::kartiGoster()
{
    auto deger = [this](const char *sutun) {
        return m_kartlar->currentValue(QString::fromLatin1(sutun));
    };
    m_kartno->setText(deger("kartno").toString());
    m_adi->setText(deger("adi").toString());
    m_soyadi->setText(deger("soyadi").toString());
    const QList<QPair<QComboBox *, const char *>> secimler
        = {{m_grup, "hesap_kod"}, {m_sirket, "sirket_kod"}, {m_departman, "departman_kod"}, {m_bolum, "bolum_kod"}};
    for (const auto &[c, sutun] : secimler) {
        const QVariant v = deger(sutun);
        // A code not among the items makes findData return -1; qMax turns that into 0, the blank
        // item.
        c->setCurrentIndex(v.isNull() ? 0 : qMax(0, c->findData(v.toLongLong())));
    }
    m_ucret->setDeger(deger("saatucreti_1"));
    // With no current row every field is disabled, so nothing can be typed into a card that does
    // not exist.
    const bool var = m_kartlar->currentRow() >= 0;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_kartno, m_adi, m_soyadi, m_grup, m_sirket, m_departman, m_bolum, m_ucret})
        w->setEnabled(var);
    eksigiGoster();
}

void Tpersonelform::eksigiGoster()
{
    const QVariant grup = m_kartlar->currentValue(QStringLiteral("hesap_kod"));
    // The check uses > 0 because index 0 is the blank item; a group id that is not in the combo
    // counts as missing.
    const bool grupVar = !grup.isNull() && m_grup->findData(grup.toLongLong()) > 0;
    const QString uyari = m_kartlar->currentRow() < 0
                              ? QString()
                              : EksikKart::uyari(grupVar, m_kartlar->currentValue(QStringLiteral("saatucreti_1")));
    m_eksik->setText(uyari);
    m_eksik->setVisible(!uyari.isEmpty());
}

void Tpersonelform::secimiGoster()
{
    // A current row of -1 gives an invalid index, which clears the selection.
    const QModelIndex i = m_filtre->mapFromSource(m_kartlar->index(m_kartlar->currentRow(), 0));
    if (!i.isValid()) {
        m_liste->selectionModel()->clear();
        return;
    }
    // The selection moves only when it differs. setCurrentIndex triggers the currentRowChanged
    // handler, which sets the same row again and does not loop.
    if (m_liste->currentIndex().row() != i.row()) {
        m_liste->selectionModel()->setCurrentIndex(
            m_filtre->index(i.row(), m_kartlar->fieldIndex(QStringLiteral("kartno"))),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_liste->scrollTo(m_liste->currentIndex());
    }
}

void Tpersonelform::cxTextEdit1PropertiesChange()
{
    const QString metin = m_ara->text();
    // The filter runs over every card, read once; no statement per key.
    if (!metin.isEmpty())
        m_kartlar->rowCountAll();
    // A card matches when the search text fits its card number, first name or surname, as
    // personelAramaKosulu decides.
    m_filtre->setKosul(personelAramaKosulu(metin, {m_kartlar->fieldIndex(QStringLiteral("kartno")),
                                                   m_kartlar->fieldIndex(QStringLiteral("adi")),
                                                   m_kartlar->fieldIndex(QStringLiteral("soyadi"))}));
    gosterilenKarta();
    secimiGoster();
}

bool Tpersonelform::listede() const
{
    // True only when the current card is among the rows the search currently shows.
    return m_filtre->mapFromSource(m_kartlar->index(m_kartlar->currentRow(), 0)).isValid();
}

void Tpersonelform::gosterilenKarta()
{
    // The card shown is one of the list, where there is any.
    if (!listede())
        m_kartlar->setCurrentRow(m_filtre->rowCount() > 0 ? m_filtre->mapToSource(m_filtre->index(0, 0)).row() : -1);
}

void Tpersonelform::setPdksEsitle(std::function<void()> esitle)
{
    m_pdksEsitle = std::move(esitle);
    m_pdks->setEnabled(bool(m_pdksEsitle));
}

void Tpersonelform::yeni()
{
    // The first tab is brought forward and the card number focused, so typing starts on the new
    // card.
    m_sekmeler->setCurrentIndex(0);
    m_kartno->setFocus();
    m_kartlar->append();
    kartiGoster();
}

void Tpersonelform::kaydet()
{
    // Groups are numbered from 1: a new card's empty group reads as 0.
    const QVariant grup = m_kartlar->currentValue(QStringLiteral("hesap_kod"));
    // The check runs only when a row is current, because there is nothing to save without one.
    if (m_kartlar->currentRow() >= 0 && (grup.isNull() || grup.toLongLong() == 0)) {
        Messages::warning(this, kGrupBos);
        m_sekmeler->setCurrentIndex(0);
        m_grup->setFocus();
        return;
    }
    // Card numbers are formatted before `saklanan` is read, so the number searched for below is
    // the stored form.
    kartNumaralariniBicimle(*m_kartlar);
    const int kartno = m_kartlar->fieldIndex(QStringLiteral("kartno"));
    // The card stays shown after it is stored, a new one too (its row moves to its
    // place among the card numbers).
    const QString saklanan = m_kartlar->currentValue(QStringLiteral("kartno")).toString();
    // A card moved to another group keeps its days before the move in the group it had.
    GrupGecmisi::kartlariKaydet(m_datalar.isci(), *m_kartlar, m_datalar.clock().now().date());
    // The first row whose card number matches becomes current again; if none matches, the current
    // row stays as storing left it.
    for (int r = 0; r < m_kartlar->rowCountAll(); ++r) {
        if (m_kartlar->index(r, kartno).data().toString() == saklanan) {
            m_kartlar->setCurrentRow(r);
            break;
        }
    }
}

void Tpersonelform::sil()
{
    const QVariant id = m_kartlar->currentId();
    // Only the card the clerk sees in the list is deleted.
    if (id.isNull() || !id.isValid() || !listede())
        return;
    if (!Messages::question(this, kSilmeSorusu, QString()))
        return;
    // The deletion of a card is its move to the archive, with every row of the person.
    PersonelArsivi::arsivle(m_datalar.isci(), id.toLongLong());
    m_kartlar->refresh();
    gosterilenKarta();
    // The archive's dataset is refreshed so the deleted card appears in the Silinen Personeller
    // window.
    m_datalar.SilinenPersonelTable()->refresh();
}

void Tpersonelform::kodAc(const QString &baslik, const QString &tablo)
{
    // Without a code form the "+" buttons do nothing.
    if (!m_bolumform)
        return;
    m_bolumform->ac(baslik, tablo);
    // After the code table has been edited the combos are refilled, so new or renamed codes can be
    // chosen.
    Command::run(this, [this] { kodlariDoldur(); });
}
