/*
 * Turns a RaporTablosu's flat rows into a tree for a QTreeView. Each row becomes a node in
 * m_dugumler, placed under the last open group heading one level up, and an index's internal id is
 * its node's position in that vector. setTablo rebuilds the whole tree under a model reset; every
 * other method only reads it.
 */
#include "rapormodeli.h"

#include <QFont>

RaporModeli::RaporModeli(QObject *parent)
    : QAbstractItemModel(parent)
{
    // Node 0 stands for the root, so dugum() has something to return before any table is set.
    m_dugumler << Dugum{};
}

void RaporModeli::setTablo(const RaporTablosu &tablo)
{
    beginResetModel();
    m_tablo = tablo;
    m_sutunlar = m_tablo.gorunenSutunlar();
    m_dugumler = {Dugum{}};
    // The open group of each depth: a row goes under the heading one level up.
    QVector<int> acik{0};
    for (int i = 0; i < m_tablo.satirlar.size(); ++i) {
        const RaporSatiri &s = m_tablo.satirlar[i];
        // The depth is clamped to the groups that are open. For example, a row of depth 3 while
        // only the root and one heading are open (acik size 2) goes under that heading as depth 1,
        // and a negative depth goes to the root.
        const int duzey = qBound(0, s.duzey, int(acik.size()) - 1);
        // Dropping the deeper entries closes the groups this row has left.
        acik.resize(duzey + 1);
        const int ust = acik[duzey];
        const int no = int(m_dugumler.size());
        // sira is the row's place among its parent's children, which parent() hands back as a row
        // number.
        m_dugumler << Dugum{i, ust, int(m_dugumler[ust].alt.size()), {}};
        m_dugumler[ust].alt << no;
        if (s.tur == RaporSatiri::Grup)
            acik << no;
    }
    endResetModel();
}

const RaporModeli::Dugum &RaporModeli::dugum(const QModelIndex &index) const
{
    return index.isValid() ? m_dugumler[int(index.internalId())] : m_dugumler[0];
}

QModelIndex RaporModeli::index(int row, int column, const QModelIndex &parent) const
{
    const Dugum &ust = dugum(parent);
    if (row < 0 || row >= ust.alt.size() || column < 0 || column >= m_sutunlar.size())
        return {};
    return createIndex(row, column, quintptr(ust.alt[row]));
}

QModelIndex RaporModeli::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int ust = dugum(child).ust;
    // Top-level nodes have the root, node 0, as their parent, which the view knows as an invalid
    // index.
    if (ust <= 0)
        return {};
    return createIndex(m_dugumler[ust].sira, 0, quintptr(ust));
}

int RaporModeli::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as the tree view expects.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(dugum(parent).alt.size());
}

int RaporModeli::columnCount(const QModelIndex &) const
{
    return int(m_sutunlar.size());
}

bool RaporModeli::grupSatiri(const QModelIndex &index) const
{
    // An invalid index is the root, which is never a group.
    return index.isValid() && m_tablo.satirlar[dugum(index).satir].tur == RaporSatiri::Grup;
}

QVariant RaporModeli::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const RaporSatiri &s = m_tablo.satirlar[dugum(index).satir];
    const int sutun = m_sutunlar[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        if (s.tur == RaporSatiri::Grup)
            return index.column() == 0 ? QVariant(s.grupBasligi) : QVariant();
        return s.hucreler.value(sutun).metin;
    case Qt::TextAlignmentRole:
        // Group headings take the view's default alignment; other rows follow their column's
        // alignment.
        if (s.tur == RaporSatiri::Grup)
            return {};
        return int((m_tablo.sutunlar[sutun].sagaDayali ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::FontRole:
        // Headings, group footers and the footer row are drawn bold.
        if (s.tur != RaporSatiri::Veri) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant RaporModeli::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_sutunlar.size())
        return {};
    const RaporSutunu &s = m_tablo.sutunlar[m_sutunlar[section]];
    if (role == Qt::DisplayRole)
        return s.baslik;
    if (role == Qt::TextAlignmentRole)
        return int((s.sagaDayali ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}
