/*
 * Shows a rules data set in a grid through SutunModeli, a proxy that captions only the columns
 * named with `sutun`, shows times as hours and minutes and choice values as their text, and gives
 * every column of a row its warning mark and tooltip. SutunDelegate gives choice and time cells
 * their editors and hands every other cell back to the delegate the grid had before. KuralListesi
 * puts the grid, the list commands and a warning line together, and swaps in its own "Sil" action.
 * It tracks a new row in `m_yeni` from `afterInsert` until Kaydet, İptal or Sil. Every insert,
 * removal, change or reset of the data set reads the warnings again.
 */
#include "kurallistesi.h"

#include "command.h"
#include "dataset.h"
#include "grid.h"
#include "listcommands.h"
#include "messages.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A QTime passes through as it is; anything else is read from its first five characters as hours
// and minutes. For example "08:30:00" gives 08:30 with the seconds dropped, and text that cannot
// be read gives an invalid QTime.
QTime saatDegeri(const QVariant &v)
{
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    return QTime::fromString(v.toString().left(5), QStringLiteral("hh:mm"));
}

// Choice and time cells get their editors here; every cell is painted by the grid
// style's own delegate, so a marked row keeps its tone in every column.
class SutunDelegate : public QStyledItemDelegate
{
public:
    // `boya` is the delegate the grid had before this one; it paints every cell and edits every
    // cell that is not a choice or a time.
    SutunDelegate(QAbstractItemDelegate *boya, SutunModeli *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_boya(boya)
        , m_model(model)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_boya->paint(painter, option, index);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A column never named with `sutun` reports the default kind Metin, so it falls through to
        // the wrapped delegate.
        switch (m_model->tur(index.column())) {
        case SutunModeli::Tur::Secim: {
            auto *combo = new QComboBox(parent);
            // Each item carries its stored value as item data, which lets setEditorData find it
            // with findData and setModelData read it back.
            for (const Secenek &s : m_model->secenekler(index.column()))
                combo->addItem(s.metin, s.deger);
            return combo;
        }
        case SutunModeli::Tur::Saat: {
            auto *edit = new QTimeEdit(parent);
            edit->setDisplayFormat(QStringLiteral("HH:mm"));
            return edit;
        }
        case SutunModeli::Tur::Metin:
            break; // numbers, dates and texts as the grid style edits them
        }
        return m_boya->createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A stored value that is not among the choices gives index -1, so the combo opens with
            // nothing selected.
            combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole)));
        } else if (auto *edit = qobject_cast<QTimeEdit *>(editor)) {
            edit->setTime(saatDegeri(index.data(Qt::EditRole)));
        } else {
            m_boya->setEditorData(editor, index);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // While nothing is selected, nothing is written, so an unknown value is left as it was
        // rather than being replaced by an empty one.
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentData());
        } else if (auto *edit = qobject_cast<QTimeEdit *>(editor)) {
            // The QTime written here is turned into "hh:mm:00" text by SutunModeli::setData.
            model->setData(index, edit->time());
        } else {
            m_boya->setModelData(editor, model, index);
        }
    }

private:
    QAbstractItemDelegate *m_boya;
    SutunModeli *m_model;
};

} // namespace

// Only rows with a non-null `id` become choices, which leaves out rows not yet stored; the text is
// the named column read as a string.
QList<Secenek> satirSecenekleri(DataSet *ds, const QString &metinSutunu)
{
    QList<Secenek> out;
    const int id = ds->fieldIndex(QStringLiteral("id"));
    const int metin = ds->fieldIndex(metinSutunu);
    for (int r = 0; r < ds->rowCountAll(); ++r) {
        const QVariant v = ds->data(ds->index(r, id));
        if (!v.isNull())
            out.append({v, ds->data(ds->index(r, metin)).toString()});
    }
    return out;
}

// Columns are keyed by their index in the source data set, so setSourceModel must come first, and
// the assert requires the source to be a QSqlTableModel that has the field. Naming a column a
// second time replaces its earlier settings.
void SutunModeli::sutun(const QString &ad, const QString &baslik, Tur tur, bool ortali, Secenekler secenekler)
{
    auto *ds = qobject_cast<QSqlTableModel *>(sourceModel());
    Q_ASSERT(ds && ds->fieldIndex(ad) >= 0);
    m_sutunlar.insert(ds->fieldIndex(ad), {baslik, tur, ortali, std::move(secenekler)});
}

QList<Secenek> hesapTipleri()
{
    // The values 1 and 2 are what the `tip` column stores; 1 is the kind that geceBolmeSorusu
    // counts in entries.
    return {{1, QStringLiteral("Giriş Sayısına Göre")}, {2, QStringLiteral("Toplam Süreye Göre")}};
}

void SutunModeli::grideKoy(QAbstractItemView *grid)
{
    grid->setModel(this);
    // The grid's current delegate is wrapped, so the grid style must already be applied when this
    // runs; the new delegate is parented to the grid.
    grid->setItemDelegate(new SutunDelegate(grid->itemDelegate(), this, grid));
}

QList<Secenek> SutunModeli::secenekler(int column) const
{
    const Secenekler &s = m_sutunlar.value(column).secenekler;
    // The choice function is called on every request, so choices built from a data set follow its
    // rows as they are now. A column without one gives an empty list.
    return s ? s() : QList<Secenek>();
}

QVariant SutunModeli::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The warning mark and the tooltip do not depend on the column: each cell of a row reports
    // `uyari(row)`.
    if (role == Grid::WarningRole)
        return !uyari(index.row()).isEmpty();
    if (role == Qt::ToolTipRole)
        return uyari(index.row());
    const auto it = m_sutunlar.constFind(index.column());
    if (it == m_sutunlar.cend())
        return QIdentityProxyModel::data(index, role);
    // The raw stored value is read in EditRole, so the display conversions below start from the
    // data and not from the source's own text.
    const QVariant v = QIdentityProxyModel::data(index, Qt::EditRole);
    if (role == Qt::TextAlignmentRole && it->ortali)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole) {
        if (it->tur == Tur::Saat)
            return v.isNull() ? QString() : saatDegeri(v).toString(QStringLiteral("hh:mm"));
        if (it->tur == Tur::Secim) {
            for (const Secenek &s : secenekler(index.column())) {
                // Values are compared as text, so an int 1 and a string "1" match; a null value
                // matches no choice and shows empty.
                if (!v.isNull() && s.deger.toString() == v.toString())
                    return s.metin;
            }
            return QString();
        }
    }
    // Time cells give their editors a QTime, whatever form the source stores.
    if (role == Qt::EditRole && it->tur == Tur::Saat)
        return saatDegeri(v);
    return QIdentityProxyModel::data(index, role);
}

bool SutunModeli::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A QTime from the editor is stored as text with zero seconds, for example 08:30 becomes
    // "08:30:00"; every other value and role passes through unchanged.
    if (role == Qt::EditRole && tur(index.column()) == Tur::Saat && value.typeId() == QMetaType::QTime)
        return QIdentityProxyModel::setData(index, value.toTime().toString(QStringLiteral("hh:mm:00")), role);
    return QIdentityProxyModel::setData(index, value, role);
}

QVariant SutunModeli::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal sections of named columns get a caption and centring; all other sections
    // keep the source's headers.
    if (orientation == Qt::Horizontal && m_sutunlar.contains(section)) {
        const Sutun &s = m_sutunlar[section];
        if (role == Qt::DisplayRole)
            return s.baslik;
        if (role == Qt::TextAlignmentRole && s.ortali)
            return int(Qt::AlignCenter);
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

KuralListesi::KuralListesi(DataSet *dataSet, QWidget *parent)
    : QWidget(parent)
    , m_dataSet(dataSet)
    , m_model(new SutunModeli(this))
    , m_grid(new QTableView(this))
    , m_komutlar(new ListCommands(dataSet, parent))
{
    m_model->setSourceModel(dataSet);
    // The style is applied before grideKoy, because grideKoy wraps whatever delegate the grid
    // holds at that moment.
    Grid::applyStyle(m_grid);
    m_model->grideKoy(m_grid);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid::followCurrentRow(m_grid, dataSet);

    // "Sil" of this list: the question, then the extra deletion first.
    QAction *listeSil = m_komutlar->sil();
    // This list's own "Sil" carries the list command's icon and text; further down it replaces
    // that command on its button.
    m_sil = new QAction(listeSil->icon(), listeSil->text(), this);
    Command::connect(m_sil, parent, [this, parent] {
        // With no current row there is nothing to delete.
        if (m_dataSet->currentRow() < 0)
            return;
        if (m_dataSet->currentId().isNull()) { // a new row not stored yet just goes
            m_yeni = false;
            m_dataSet->cancel();
        } else {
            // With no question set the stored row is deleted at once; answering No stops before
            // anything changes.
            if (m_silmeSorusu && !Messages::question(parent, m_silmeSorusu()))
                return;
            m_yeni = false;
            // The extra deletion runs before `cancel` and `removeCurrent`, while the current row
            // is still the one being deleted.
            if (m_onceSil)
                m_onceSil();
            m_dataSet->cancel();
            m_dataSet->removeCurrent();
        }
        // Kaydet stays enabled only while the data set still has edits waiting.
        m_komutlar->kaydet()->setEnabled(m_dataSet->hasPendingChanges());
    });
    // For a new row the start values are set first, then focus moves to its first visible cell.
    connect(dataSet, &DataSet::afterInsert, this, [this] {
        m_yeni = true;
        if (m_baslangic)
            m_baslangic(*m_dataSet);
        ilkSutunaGit();
    });
    // These run after the list's own command.
    connect(m_komutlar->kaydet(), &QAction::triggered, this, [this] {
        // A new row with no edits left waiting means the save went through, so the cursor moves to
        // the last row.
        if (m_yeni && !m_dataSet->hasPendingChanges()) {
            m_yeni = false;
            m_dataSet->setCurrentRow(m_dataSet->rowCountAll() - 1);
        }
    });
    connect(m_komutlar->iptal(), &QAction::triggered, this, [this] { m_yeni = false; });

    QWidget *bar = m_komutlar->buttonBar(this);
    m_dugmeler = qobject_cast<QHBoxLayout *>(bar->layout());
    // The bar's button for the list's Sil gets this list's action instead.
    for (QToolButton *b : bar->findChildren<QToolButton *>()) {
        QAction *eski = b->defaultAction();
        if (eski == listeSil) {
            b->setDefaultAction(m_sil);
            b->removeAction(eski); // a second action would make it a menu button
        }
    }
    m_uyariSatiri = new QLabel(this);
    m_uyariSatiri->setWordWrap(true);
    m_uyariSatiri->setStyleSheet(QStringLiteral("color: #A01010;"));
    m_uyariSatiri->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_uyariSatiri);
    layout->addWidget(bar);

    // Warnings are read again after every reset, change, insertion and removal in the data set.
    connect(dataSet, &QAbstractItemModel::modelReset, this, &KuralListesi::uyarilariGuncelle);
    connect(dataSet, &QAbstractItemModel::dataChanged, this, &KuralListesi::uyarilariGuncelle);
    connect(dataSet, &QAbstractItemModel::rowsInserted, this, &KuralListesi::uyarilariGuncelle);
    connect(dataSet, &QAbstractItemModel::rowsRemoved, this, &KuralListesi::uyarilariGuncelle);
}

QAction *KuralListesi::kaydet() const
{
    return m_komutlar->kaydet();
}

void KuralListesi::sutunlariGoster()
{
    // Columns not named with `sutun` are hidden.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnHidden(c, !m_model->gorunur(c));
    uyarilariGuncelle();
}

void KuralListesi::baslangicDurumu()
{
    m_yeni = false;
    m_komutlar->kaydet()->setEnabled(false);
    uyarilariGuncelle();
}

void KuralListesi::uyarilariGuncelle()
{
    QStringList satirlar;
    // Rows are numbered from one in the text, so a warning on row 0 reads "1. satır: …".
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QString u = m_model->uyari(r);
        if (!u.isEmpty())
            satirlar << QStringLiteral("%1. satır: %2").arg(r + 1).arg(u);
    }
    m_uyariSatiri->setText(satirlar.join(QLatin1Char('\n')));
    // The line shows only while at least one row has a warning; the viewport repaint refreshes the
    // row marks too.
    m_uyariSatiri->setVisible(!satirlar.isEmpty());
    m_grid->viewport()->update();
}

void KuralListesi::ilkSutunaGit()
{
    int ilk = 0;
    // The first column named with `sutun` is the first visible one.
    while (ilk < m_model->columnCount() && !m_model->gorunur(ilk))
        ++ilk;
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_model->index(m_dataSet->currentRow(), ilk));
}
