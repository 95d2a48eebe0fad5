#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemView;

// What a grid shows, read out for export and printing: its visible columns in the
// order on screen with their captions, and every row, all of them fetched and every
// group expanded (a group row followed by its rows, one level deeper).
struct GridTable
{
    struct Row
    {
        int level = 0;       // depth of the row inside its groups
        bool group = false;  // a group row: `values` holds its caption only
        bool total = false;  // a row of sums under a group or the grid, printed in bold
        QVariantList values; // one value per column, typed as the grid holds it
    };

    QString title; // shown over the table where a file has room for it; may be empty
    QStringList captions;
    QStringList formats;             // display formats of dates and times, per column
    QList<int> widths;               // column widths on screen, in pixels
    QList<Qt::Alignment> alignments; // per column; left when absent
    QList<Row> rows;

    static GridTable fromView(const QAbstractItemView *view);

    int columnCount() const { return int(captions.size()); }
    // The text a cell shows in the grid.
    QString text(const Row &row, int column) const;
};
