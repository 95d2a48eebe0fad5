#pragma once

#include <QString>

class QAbstractItemView;
class QPageLayout;
class QPrinter;
class QWidget;
struct GridTable;

// Printing a grid: US Letter, margins 12.7 mm, header and footer 6.35 mm; the title on
// top of the first page, the column captions on top of every page, the page number in
// the footer.
namespace GridPrint {

QPageLayout pageLayout();

// Lays the grid out on the printer's pages; returns the number of pages.
int render(const GridTable &table, const QString &title, QPrinter *printer);

// The print preview of the grid, shown modally.
void preview(QAbstractItemView *view, const QString &title, QWidget *parent);

} // namespace GridPrint
