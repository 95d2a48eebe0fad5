#pragma once

#include "columnlimit.h"

#include <QString>
#include <QVariant>

class DataSet;
class QAbstractItemModel;
class QAbstractItemView;
class QModelIndex;

// The grids of the programs: one look, one way to show dates and times.
namespace Grid {

// A model may give, per column, the display format of its dates and times through
// headerData(section, Qt::Horizontal, FormatRole), e.g. "hh:mm"; the view, the
// exports and the printout all use it.
constexpr int FormatRole = Qt::UserRole + 0x5100;
// A model gives true here for a row that the grid shows in its warning tone (a soft
// red, the even and odd rows apart), e.g. a refused pass; a selected row keeps the
// selection colour.
constexpr int WarningRole = Qt::UserRole + 0x5101;

// The one grid style: bold header and background #B0CBF0, even rows #EAF3FB, odd
// rows #D9EAF7, selected row #FED547 (#FEEBA7 while the grid has not the focus),
// warning rows (WarningRole) #FBE3E3 and #F5CFCF; whole rows are selected, dates and
// times shown in the column's format.
void applyStyle(QAbstractItemView *view);

// The data set a cell of a grid shows, through any proxies, and the cell there.
const DataSet *dataSetCell(const QModelIndex &index, QModelIndex *cell = nullptr);
// What the data set's column under a cell can hold (Kind::Other where there is none).
ColumnLimit columnLimit(const QModelIndex &index);

// The text a cell shows.
QString columnFormat(const QAbstractItemModel *model, int column);
QString displayText(const QVariant &value, const QString &format = {});

// Keeps the view's current row and the data set's current row the same.
void followCurrentRow(QAbstractItemView *view, DataSet *dataSet);

} // namespace Grid
