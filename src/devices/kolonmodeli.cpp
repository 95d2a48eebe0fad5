/*
 * Changes only how a table's columns are shown and edited; the values read and written stay the
 * source model's. Columns are matched by field name through the source QSqlQueryModel's record,
 * not by position. A source of any other type gets no changes. goster must follow setSourceModel:
 * it hides unlisted fields, puts listed ones in list order and installs a SecenekDelegesi on each
 * code column.
 */
#include "kolonmodeli.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

KolonModeli::KolonModeli(QList<Kolon> kolonlar, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_kolonlar(std::move(kolonlar))
{}

const KolonModeli::Kolon *KolonModeli::kolon(int section) const
{
    // Every override goes through this look-up; the first Kolon whose name matches wins.
    const auto *sql = qobject_cast<const QSqlQueryModel *>(sourceModel());
    if (!sql)
        return nullptr;
    const QString ad = sql->record().fieldName(section);
    for (const Kolon &k : m_kolonlar) {
        if (k.ad == ad)
            return &k;
    }
    return nullptr;
}

void KolonModeli::goster(QTableView *view)
{
    view->setModel(this);
    // The source must be a QSqlQueryModel here, since its record is read without a check.
    const auto *sql = qobject_cast<const QSqlQueryModel *>(sourceModel());
    const QSqlRecord r = sql->record();
    for (int c = 0; c < r.count(); ++c)
        view->setColumnHidden(c, !kolon(c));
    for (int i = 0; i < m_kolonlar.size(); ++i) {
        const Kolon &k = m_kolonlar.at(i);
        const int c = r.indexOf(k.ad);
        if (c < 0)
            continue;
        // moveSection works on visual positions: the field's current visual index moves to i, so
        // the listed columns end up in list order at the front.
        view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(c), i);
        if (k.secenekler)
            view->setItemDelegateForColumn(c, new SecenekDelegesi(k.secenekler, view));
    }
    view->resizeColumnsToContents();
}

QVariant KolonModeli::data(const QModelIndex &index, int role) const
{
    const Kolon *k = kolon(index.column());
    // A check-box column shows Checked only for a stored 1; its text is blanked so only the box
    // shows.
    if (k && k->onay) {
        if (role == Qt::CheckStateRole)
            return QIdentityProxyModel::data(index, Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return {};
    }
    if (k && k->secenekler && role == Qt::DisplayRole) {
        const QVariant value = QIdentityProxyModel::data(index, Qt::EditRole);
        if (value.isNull())
            return {};
        // Values are compared as strings, so a stored 1 matches an option value "1". A null or
        // unmatched value shows blank.
        for (const auto &[v, text] : k->secenekler()) {
            if (v.toString() == value.toString())
                return text;
        }
        return {};
    }
    return QIdentityProxyModel::data(index, role);
}

bool KolonModeli::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Kolon *k = kolon(index.column());
    if (k && k->onay && role == Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
    return QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags KolonModeli::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    const Kolon *k = kolon(index.column());
    // A check-box column is toggled, not typed into; saltOkunur below removes both and so wins
    // over onay.
    if (k && k->onay)
        f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    if (k && k->saltOkunur)
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return f;
}

QVariant KolonModeli::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const Kolon *k = kolon(section))
            return k->baslik;
    }
    // Unlisted fields keep the source's header.
    return QIdentityProxyModel::headerData(section, orientation, role);
}

SecenekDelegesi::SecenekDelegesi(std::function<KolonModeli::Secenekler()> secenekler, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_secenekler(std::move(secenekler))
{}

QWidget *SecenekDelegesi::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QComboBox(parent);
    // The options are read anew each time an editor opens.
    for (const auto &[value, text] : m_secenekler())
        box->addItem(text, value);
    return box;
}

void SecenekDelegesi::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = static_cast<QComboBox *>(editor);
    const QString value = index.data(Qt::EditRole).toString();
    for (int i = 0; i < box->count(); ++i) {
        // When several items match, the last wins; when none does, the box keeps its current item,
        // the first one of a non-empty list.
        if (box->itemData(i).toString() == value)
            box->setCurrentIndex(i);
    }
}

void SecenekDelegesi::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = static_cast<QComboBox *>(editor);
    // An empty list leaves index -1, and nothing is written.
    if (box->currentIndex() >= 0)
        model->setData(index, box->itemData(box->currentIndex()), Qt::EditRole);
}
