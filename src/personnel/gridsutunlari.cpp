/*
 * Hides every column of the grid, then shows the listed columns under their captions in list order
 * and stretches them across the grid's width.
 */
#include "gridsutunlari.h"

#include "dataset.h"

#include <QHeaderView>
#include <QTableView>

void gridSutunlari(QTableView *grid, DataSet *ds, const QList<QPair<const char *, const char *>> &sutunBasliklari)
{
    for (int c = 0; c < ds->columnCount(); ++c)
        grid->setColumnHidden(c, true);
    QHeaderView *baslik = grid->horizontalHeader();
    int sira = 0;
    for (const auto &[sutun, metin] : sutunBasliklari) {
        const int c = ds->fieldIndex(QString::fromLatin1(sutun));
        ds->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(metin));
        grid->setColumnHidden(c, false);
        // Each listed column's header section is moved to the next visual position, so the list's
        // order wins over the data set's own column order.
        baslik->moveSection(baslik->visualIndex(c), sira++);
    }
    baslik->setSectionResizeMode(QHeaderView::Stretch);
}
