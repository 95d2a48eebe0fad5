#include "grid.h"

#include "dataset.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace Grid {

namespace {

const char *const kStyle = R"(
QAbstractItemView { background-color: #B0CBF0; alternate-background-color: #D9EAF7; gridline-color: #9DB9E0;
                    color: black; selection-background-color: #FED547; selection-color: black; }
QAbstractItemView::item { background-color: #EAF3FB; color: black; }
QAbstractItemView::item:alternate { background-color: #D9EAF7; }
QAbstractItemView::item:selected:active { background-color: #FED547; color: black; }
QAbstractItemView::item:selected:!active { background-color: #FEEBA7; color: black; }
QHeaderView::section { background-color: #B0CBF0; color: black; font-weight: bold; padding: 3px 4px;
                       border: none; border-right: 1px solid #8FAEDB; border-bottom: 1px solid #8FAEDB; }
QTableCornerButton::section { background-color: #B0CBF0; border: none; }
)";

class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant value = index.data(Qt::DisplayRole);
        if (value.isValid())
            option->text = Grid::displayText(value, columnFormat(index.model(), index.column()));
    }
};

} // namespace

void applyStyle(QAbstractItemView *view)
{
    view->setStyleSheet(QString::fromLatin1(kStyle));
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setItemDelegate(new GridDelegate(view));
    if (auto *table = qobject_cast<QTableView *>(view)) {
        table->verticalHeader()->hide();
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
    return model ? model->headerData(column, Qt::Horizontal, FormatRole).toString() : QString();
}

QString displayText(const QVariant &value, const QString &format)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
    case QMetaType::QTime:
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("hh:mm:ss") : format);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : format);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

void followCurrentRow(QAbstractItemView *view, DataSet *dataSet)
{
    auto select = [view](int row) {
        if (!view->model() || !view->selectionModel())
            return;
        const QModelIndex current = view->currentIndex();
        if (row < 0) {
            view->selectionModel()->clear();
            return;
        }
        if (current.row() == row && !current.parent().isValid())
            return;
        const QModelIndex index = view->model()->index(row, qMax(0, current.column()));
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(index);
    };
    QObject::connect(dataSet, &DataSet::currentRowChanged, view, select);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, dataSet,
                     [dataSet](const QModelIndex &current) {
                         if (current.isValid() && !current.parent().isValid())
                             dataSet->setCurrentRow(current.row());
                     });
    select(dataSet->currentRow());
}

} // namespace Grid
