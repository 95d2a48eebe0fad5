/*
 * Gives every grid one look and one way of editing. applyStyle sets the style sheet, whole-row
 * single selection and a GridDelegate. The delegate paints warning rows itself and picks each
 * cell's editor from the column limit of the DataSet behind the cell. It also builds display text
 * through displayText and the column's format. dataSetCell reaches that DataSet through any proxy
 * models, and followCurrentRow keeps the view's current row and the data set's current row
 * together in both directions.
 */
#include "grid.h"

#include "dataset.h"
#include "messages.h"
#include "sayi.h"
#include "sayikutusu.h"
#include "tarihkutusu.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace Grid {

namespace {

// The selection colours feed both the style sheet and the delegate's selected warning rows, so
// both paths show the same colour.
const QColor kSelected(0xFE, 0xD5, 0x47);
const QColor kSelectedInactive(0xFE, 0xEB, 0xA7);
// Warning tones for rows without and with the view's Alternate feature.
const QColor kWarningEven(0xFB, 0xE3, 0xE3);
const QColor kWarningOdd(0xF5, 0xCF, 0xCF);

// %1 and %2 are filled by applyStyle with the active and inactive selection colours.
const char *const kStyle = R"(
QAbstractItemView { background-color: #B0CBF0; alternate-background-color: #D9EAF7; gridline-color: #9DB9E0;
                    color: black; selection-background-color: %1; selection-color: black; }
QAbstractItemView::item { background-color: #EAF3FB; color: black; }
QAbstractItemView::item:alternate { background-color: #D9EAF7; }
QAbstractItemView::item:selected:active { background-color: %1; color: black; }
QAbstractItemView::item:selected:!active { background-color: %2; color: black; }
QHeaderView::section { background-color: #B0CBF0; color: black; font-weight: bold; padding: 3px 4px;
                       border: none; border-right: 1px solid #8FAEDB; border-bottom: 1px solid #8FAEDB; }
QTableCornerButton::section { background-color: #B0CBF0; border: none; }
)";

class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A row without WarningRole, where an invalid value reads as false, is painted normally
        // under the style sheet.
        if (!index.data(WarningRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style sheet's item colours win over any brush a model gives, so a warning
        // row is painted here: its tone, then its text as the style sheet sets it.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The warning tone alternates like ordinary rows; a selected row then takes the active or
        // inactive selection colour instead.
        QColor tone = opt.features & QStyleOptionViewItem::Alternate ? kWarningOdd : kWarningEven;
        if (opt.state & QStyle::State_Selected)
            tone = opt.state & QStyle::State_Active ? kSelected : kSelectedInactive;
        painter->save();
        painter->fillRect(opt.rect, tone);
        const QWidget *widget = opt.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        // The text is inset on both sides by the focus frame margin plus one pixel, so a 2 px
        // margin leaves 3 px at each edge.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect text = opt.rect.adjusted(margin, 0, -margin, 0);
        painter->setPen(Qt::black);
        painter->setFont(opt.font);
        // Text too long for the cell is shortened by the option's elide mode to fit the inset
        // width.
        painter->drawText(text, int(opt.displayAlignment),
                          opt.fontMetrics.elidedText(opt.text, opt.textElideMode, text.width()));
        painter->restore();
    }

    // Numbers, dates and texts of a data set's columns are edited as their column holds
    // them: a number in Turkish, a date as it is written, a text no longer than the column.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Outside a data set the limit is Kind::Other, so those cells fall through to the standard
        // editor.
        const ColumnLimit limit = columnLimit(index);
        switch (limit.kind()) {
        case ColumnLimit::Kind::Integer:
        case ColumnLimit::Kind::Real:
            // Integer and Real columns share the number box, which is given the column header as
            // its caption.
            return new SayiKutusu(limit, caption(index), parent);
        case ColumnLimit::Kind::Date: {
            auto *tarih = new TarihKutusu(parent);
            tarih->setMinimumWidth(0); // as wide as its cell
            return tarih;
        }
        default:
            break;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a positive length caps typing; a length of zero leaves the line edit without a
        // limit.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && limit.length() > 0)
            line->setMaxLength(limit.length());
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Each editor is filled from EditRole, the raw value, not from the formatted display text.
        if (auto *sayi = qobject_cast<SayiKutusu *>(editor))
            sayi->setDeger(index.data(Qt::EditRole));
        else if (auto *tarih = qobject_cast<TarihKutusu *>(editor))
            tarih->setTarih(index.data(Qt::EditRole).toDate());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    // What cannot be read is refused with a message, and the cell keeps its value.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *sayi = qobject_cast<SayiKutusu *>(editor)) {
            const QVariant deger = sayi->deger();
            // An invalid value means the number box could not read its text: uyar is called and
            // setData is skipped, so the cell keeps its old value.
            if (!deger.isValid()) {
                sayi->uyar();
                return;
            }
            model->setData(index, deger);
        } else if (auto *tarih = qobject_cast<TarihKutusu *>(editor)) {
            // An empty date box is accepted and writes a null QVariant, which clears the cell; a
            // filled box whose text is no valid date is refused.
            if (!tarih->bos() && !tarih->tarih().isValid()) {
                tarih->uyar();
                return;
            }
            model->setData(index, tarih->tarih().isValid() ? QVariant(tarih->tarih()) : QVariant());
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant value = index.data(Qt::DisplayRole);
        // A cell with no display value keeps the text the base class set.
        if (!value.isValid())
            return;
        const ColumnLimit limit = columnLimit(index);
        // A Real column holding a double uses the column's own text form; every other value goes
        // through displayText with the header's format.
        if (limit.kind() == ColumnLimit::Kind::Real && value.typeId() == QMetaType::Double)
            option->text = limit.text(value);
        else
            option->text = Grid::displayText(value, columnFormat(index.model(), index.column()));
    }

private:
    static QString caption(const QModelIndex &index)
    {
        return index.model()->headerData(index.column(), Qt::Horizontal).toString();
    }
};

} // namespace

const DataSet *dataSetCell(const QModelIndex &index, QModelIndex *cell)
{
    QModelIndex i = index;
    // Each mapToSource steps down one proxy layer, so nested proxies are unwrapped until a model
    // that is not a proxy is reached.
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(i.model()))
        i = proxy->mapToSource(i);
    if (cell)
        *cell = i;
    // Null when the bottom model is not a DataSet; `cell` is still set to the unwrapped index.
    return qobject_cast<const DataSet *>(i.model());
}

ColumnLimit columnLimit(const QModelIndex &index)
{
    QModelIndex cell;
    const DataSet *ds = dataSetCell(index, &cell);
    return ds ? ds->columnLimit(cell.column()) : ColumnLimit();
}

void applyStyle(QAbstractItemView *view)
{
    // The selection colours come from the same constants the delegate uses.
    view->setStyleSheet(QString::fromLatin1(kStyle).arg(kSelected.name(), kSelectedInactive.name()));
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate is parented to the view and is deleted with it.
    view->setItemDelegate(new GridDelegate(view));
    if (auto *table = qobject_cast<QTableView *>(view)) {
        table->verticalHeader()->hide();
        // The row height is the font height plus 6, so a 16 px font gives 22 px rows.
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
        table->horizontalHeader()->setHighlightSections(false);
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else if (auto *tree = qobject_cast<QTreeView *>(view)) {
        tree->setUniformRowHeights(true);
        tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

QString columnFormat(const QAbstractItemModel *model, int column)
{
    // A null model or a column without FormatRole gives an empty format, and displayText then uses
    // its defaults.
    return model ? model->headerData(column, Qt::Horizontal, FormatRole).toString() : QString();
}

QString displayText(const QVariant &value, const QString &format)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
    case QMetaType::QTime:
        // With format "hh:mm" a time of 14:05:09 shows "14:05"; with no format it shows
        // "14:05:09".
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("hh:mm:ss") : format);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : format);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    case QMetaType::Double:
    case QMetaType::Float:
        // Doubles and floats are written in Turkish number form by Sayi::yaz.
        return Sayi::yaz(value.toDouble());
    default:
        // A null value shows blank, so a null integer reads as nothing, not "0".
        return value.isNull() ? QString() : value.toString();
    }
}

void followCurrentRow(QAbstractItemView *view, DataSet *dataSet)
{
    // Moves the view to a data-set row; it is run on every data-set change and once at the end.
    auto select = [view](int row) {
        if (!view->model() || !view->selectionModel())
            return;
        const QModelIndex current = view->currentIndex();
        // A negative row means the data set has no current row, so the view's selection is
        // cleared.
        if (row < 0) {
            view->selectionModel()->clear();
            return;
        }
        // Returns when the row is already the current top-level row. This ends the loop: view
        // change, setCurrentRow, currentRowChanged, back here.
        if (current.row() == row && !current.parent().isValid())
            return;
        // The current column is kept; with no current index its -1 becomes column 0.
        const QModelIndex index = view->model()->index(row, qMax(0, current.column()));
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(index);
    };
    QObject::connect(dataSet, &DataSet::currentRowChanged, view, select);
    // Only top-level rows are passed on; a tree's child rows do not move the data set.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, dataSet,
                     [dataSet](const QModelIndex &current) {
                         if (current.isValid() && !current.parent().isValid())
                             dataSet->setCurrentRow(current.row());
                     });
    // Syncs once now, since the data set may already have a current row before any signal fires.
    select(dataSet->currentRow());
}

} // namespace Grid
