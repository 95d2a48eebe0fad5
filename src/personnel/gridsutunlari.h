#pragma once

#include <QList>
#include <QPair>

class DataSet;
class QTableView;

// Shows only the given columns of a data set, in the given order under the given
// captions, sharing the grid's width.
void gridSutunlari(QTableView *grid, DataSet *ds, const QList<QPair<const char *, const char *>> &sutunBasliklari);
