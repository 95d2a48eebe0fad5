/*
 * Reads what a view shows into a GridTable. The view's header decides which columns are kept, in
 * what on-screen order and at what width, while the model gives captions, formats and alignments.
 * readRows then walks the model depth first, so each group row is followed directly by its
 * descendants, one level deeper.
 */
#include "gridtable.h"

#include "grid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace {

void readRows(QAbstractItemModel *model, const QModelIndex &parent, const QList<int> &columns, int level,
              QList<GridTable::Row> &rows)
{
    // All lazily loaded rows are fetched before counting, so rows not yet loaded into the view are
    // included.
    while (model->canFetchMore(parent))
        model->fetchMore(parent);
    const int count = model->rowCount(parent);
    for (int r = 0; r < count; ++r) {
        const QModelIndex first = model->index(r, 0, parent);
        GridTable::Row row;
        row.level = level;
        // A row with children becomes a group row holding only its column 0 value. Recursing at
        // once places its children right after it.
        if (model->hasChildren(first)) {
            row.group = true;
            row.values << model->data(first, Qt::DisplayRole);
            rows << row;
            readRows(model, first, columns, level + 1, rows);
            continue;
        }
        // Values follow the order of `columns`, so a value's index matches its caption's index.
        for (int c : columns)
            row.values << model->data(model->index(r, c, parent), Qt::DisplayRole);
        rows << row;
    }
}

} // namespace

GridTable GridTable::fromView(const QAbstractItemView *view)
{
    GridTable table;
    QAbstractItemModel *model = view->model();
    if (!model)
        return table;
    // A view that is neither a table nor a tree has no header: every column is kept, in model
    // order, at 100 px.
    const QHeaderView *header = nullptr;
    if (auto *t = qobject_cast<const QTableView *>(view))
        header = t->horizontalHeader();
    else if (auto *t = qobject_cast<const QTreeView *>(view))
        header = t->header();

    QList<int> columns;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        // Visual positions are mapped to logical columns, so columns the user has dragged keep
        // their screen order.
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (header && header->isSectionHidden(logical))
            continue;
        columns << logical;
        table.captions << model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        table.formats << Grid::columnFormat(model, logical);
        table.widths << (header ? header->sectionSize(logical) : 100);
        // Only the horizontal alignment bits are kept; a missing alignment reads as 0, which
        // prints left.
        table.alignments << Qt::Alignment(model->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole).toInt()
                                          & Qt::AlignHorizontal_Mask);
    }
    readRows(model, QModelIndex(), columns, 0, table.rows);
    return table;
}

QString GridTable::text(const Row &row, int column) const
{
    // A group row has one value, so columns past it give empty text.
    if (column >= row.values.size())
        return {};
    return Grid::displayText(row.values.at(column), row.group ? QString() : formats.value(column));
}
