/*
 * Lays a GridTable out on the pages of a paged device and shows a print preview of it. render
 * fixes the page to Letter portrait and walks the rows from top to bottom, keeping a running y in
 * device pixels that starts under the header band. It starts a new page when the next row would
 * reach the footer band, and on each new page it draws the footer of the page it leaves and
 * repeats the captions. preview takes a GridTable, or builds one from a view, and lets the dialog
 * call render with its own printer whenever it repaints.
 */
#include "gridprint.h"

#include "gridtable.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace GridPrint {

namespace {
constexpr double kMarginMm = 12.7;
constexpr double kHeaderFooterMm = 6.35;
} // namespace

QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

int render(const GridTable &table, const QString &title, QPagedPaintDevice *printer, const QString &subtitle)
{
    // The layout is set before the painter begins, so the paint rect read below is that of this
    // layout.
    printer->setPageLayout(pageLayout());
    QPainter painter;
    // When painting cannot start, nothing is drawn and 0 pages are reported.
    if (!painter.begin(printer))
        return 0;

    const int resolution = printer->logicalDpiY();
    // Pixels per millimetre: at 1200 dpi this is 1200 / 25.4 ≈ 47.24, so the 6.35 mm header band
    // is about 300 px.
    const double dpmm = resolution / 25.4;
    const QRectF page = printer->pageLayout().paintRectPixels(resolution);
    const QRectF area(0, 0, page.width(), page.height()); // the painter's origin is the paint rect
    const double headerHeight = kHeaderFooterMm * dpmm;
    const double footerHeight = kHeaderFooterMm * dpmm;

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    QFont titleFont = font;
    titleFont.setPointSizeF(12);
    titleFont.setBold(true);
    painter.setFont(font);
    // Row height is measured with the printer as the paint device, so it is in the same device
    // pixels as the page.
    const double rowHeight = QFontMetricsF(font, printer).height() * 1.35;

    // Column widths in proportion to the grid's, over the page width.
    double total = 0;
    // Each width counts as at least 1, so a zero-width column still gets a sliver. For example,
    // widths 100 and 300 on a 2000 px area give columns of 500 and 1500 px.
    for (int w : table.widths)
        total += qMax(w, 1);
    QList<double> widths;
    for (int w : table.widths)
        widths << (total > 0 ? area.width() * qMax(w, 1) / total : 0);

    int pageNumber = 1;
    double y = headerHeight;
    // Only right alignment is kept; any other alignment, centred included, prints left.
    auto alignment = [&](int column) {
        return table.alignments.value(column) & Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft;
    };
    // This draws one caption row at the current y and moves y down by one row. It relies on widths
    // having one entry per caption, since fromView appends both together.
    auto drawCaptions = [&] {
        painter.setFont(bold);
        double x = 0;
        for (int c = 0; c < table.columnCount(); ++c) {
            const QRectF cell(x, y, widths.at(c), rowHeight);
            painter.fillRect(cell, QColor(0xB0, 0xCB, 0xF0));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | alignment(c), table.captions.at(c));
            x += widths.at(c);
        }
        painter.setFont(font);
        y += rowHeight;
    };
    // This uses pageNumber as it stands, so it must run before the counter moves to the next page.
    auto drawFooter = [&] {
        painter.drawText(QRectF(0, area.height() - footerHeight, area.width(), footerHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Sayfa %1").arg(pageNumber));
    };

    // The title and subtitle are drawn before the row loop, so they appear on the first page only.
    if (!title.isEmpty()) {
        painter.setFont(titleFont);
        const double h = QFontMetricsF(titleFont, printer).height() * 1.5;
        painter.drawText(QRectF(0, y, area.width(), h), Qt::AlignHCenter | Qt::AlignVCenter, title);
        painter.setFont(font);
        y += h;
    }
    if (!subtitle.isEmpty()) {
        const double h = QFontMetricsF(font, printer).height() * 1.6;
        painter.drawText(QRectF(0, y, area.width(), h), Qt::AlignHCenter | Qt::AlignTop, subtitle);
        y += h;
    }
    drawCaptions();

    // This pen draws the row separators; text is drawn in black and the pen is put back
    // afterwards.
    painter.setPen(QColor(0x8F, 0xAE, 0xDB));
    for (const GridTable::Row &row : table.rows) {
        // A group's heading goes to the next page with its first row.
        if (y + rowHeight * (row.group ? 2 : 1) > area.height() - footerHeight) {
            // At a page break the footer is drawn in black, then y is reset under the header, the
            // captions are repeated and the separator pen is restored.
            painter.setPen(Qt::black);
            drawFooter();
            printer->newPage();
            ++pageNumber;
            y = headerHeight;
            drawCaptions();
            painter.setPen(QColor(0x8F, 0xAE, 0xDB));
        }
        // The separator pen is saved here so it can be restored after each black text.
        const QPen line = painter.pen();
        double x = 0;
        if (row.group) {
            const QRectF cell(0, y, area.width(), rowHeight);
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.setPen(Qt::black);
            painter.setFont(bold);
            // A group heading spans the full width and shows only column 0, indented 4 mm per
            // level. Level 2 at 47.24 px/mm is indented by 3 + 378 px.
            painter.drawText(cell.adjusted(3 + row.level * 4 * dpmm, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             table.text(row, 0));
            painter.setFont(font);
        } else {
            painter.setFont(row.total ? bold : font);
            for (int c = 0; c < table.columnCount(); ++c) {
                const QRectF cell(x, y, widths.at(c), rowHeight);
                painter.setPen(line);
                painter.drawLine(cell.bottomLeft(), cell.bottomRight());
                painter.setPen(Qt::black);
                // Text is cut with an ellipsis to the cell width less the 3 px padding on each
                // side, so it never runs into the next column.
                const QString text
                    = painter.fontMetrics().elidedText(table.text(row, c), Qt::ElideRight, int(cell.width() - 6));
                painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | alignment(c), text);
                x += widths.at(c);
            }
            painter.setFont(font);
        }
        painter.setPen(line);
        y += rowHeight;
    }
    painter.setPen(Qt::black);
    // The last page gets its footer here, after the loop.
    drawFooter();
    painter.end();
    return pageNumber;
}

void preview(QAbstractItemView *view, const QString &title, QWidget *parent)
{
    preview(GridTable::fromView(view), title, parent);
}

void preview(const GridTable &table, const QString &title, QWidget *parent, const QString &subtitle)
{
    // Setting the layout here makes the dialog open on Letter; render sets it again on the printer
    // it is handed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Baskı Önizleme"));
    // table, title and subtitle are captured by reference. This holds because exec() is modal and
    // returns before this function does. Every repaint of the preview runs the whole layout again.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *p) { render(table, title, p, subtitle); });
    dialog.resize(900, 700);
    dialog.exec();
}

} // namespace GridPrint
