#pragma once

#include <QString>

class QAbstractItemView;
class QPageLayout;
class QPagedPaintDevice;
class QWidget;
struct GridTable;

// Printing a grid: US Letter, margins 12.7 mm, header and footer 6.35 mm; the title on
// top of the first page, the column captions on top of every page, the page number in
// the footer.
namespace GridPrint {

QPageLayout pageLayout();

// Lays the grid out on the pages of a printer or a PDF file; returns the number of
// pages. A `subtitle` goes under the title in smaller letters.
int render(const GridTable &table, const QString &title, QPagedPaintDevice *printer, const QString &subtitle = {});

// The print preview of the grid, shown modally.
void preview(QAbstractItemView *view, const QString &title, QWidget *parent);
void preview(const GridTable &table, const QString &title, QWidget *parent, const QString &subtitle = {});

} // namespace GridPrint
