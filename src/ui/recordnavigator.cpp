/*
 * A navigation bar over a DataSet, with four move buttons, optionally the ListCommands actions as
 * icon buttons, and a position label. The current row always lives in the DataSet. Once
 * setShownRows supplies a proxy, moves and the position are counted in the proxy's rows and mapped
 * back to data set rows. updateState runs again on every current-row change and on resets, layout
 * changes, inserts and removals in either model.
 */
#include "recordnavigator.h"

#include "dataset.h"
#include "listcommands.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

RecordNavigator::RecordNavigator(DataSet *dataSet, QWidget *parent, ListCommands *commands)
    : QWidget(parent)
    , m_dataSet(dataSet)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto button = [this, layout](QStyle::StandardPixmap icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        layout->addWidget(b);
        return b;
    };
    m_first = button(QStyle::SP_MediaSkipBackward, QStringLiteral("İlk Kayıt"));
    m_prior = button(QStyle::SP_MediaSeekBackward, QStringLiteral("Önceki Kayıt"));
    m_next = button(QStyle::SP_MediaSeekForward, QStringLiteral("Sonraki Kayıt"));
    m_last = button(QStyle::SP_MediaSkipForward, QStringLiteral("Son Kayıt"));
    // The commands are optional. Here Sil comes before Kaydet, unlike in ListCommands::buttonBar.
    if (commands) {
        for (QAction *action :
             {commands->yeni(), commands->sil(), commands->kaydet(), commands->iptal(), commands->yenile()}) {
            auto *b = new QToolButton(this);
            b->setDefaultAction(action);
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setAutoRaise(true);
            layout->addWidget(b);
        }
    }
    m_position = new QLabel(this);
    m_position->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(m_position);
    layout->addStretch();

    connect(m_first, &QToolButton::clicked, this, [this] { git(0); });
    // With no current row (-1), qMax(0, -2) sends "Önceki" to row 0.
    connect(m_prior, &QToolButton::clicked, this, [this] { git(qMax(0, gorunenSatir() - 1)); });
    connect(m_next, &QToolButton::clicked, this, [this] {
        QAbstractItemModel *m = gorunen();
        // On the last loaded row, one more batch is fetched so that "Sonraki" can step past it;
        // git clamps the move when nothing arrives.
        if (gorunenSatir() + 1 >= m->rowCount() && m->canFetchMore({}))
            m->fetchMore({});
        git(gorunenSatir() + 1);
    });
    connect(m_last, &QToolButton::clicked, this, [this] {
        QAbstractItemModel *m = gorunen();
        // Every batch is fetched first, so the target is the true last row and not the last one
        // loaded.
        while (m->canFetchMore({}))
            m->fetchMore({});
        git(m->rowCount() - 1);
    });

    connect(m_dataSet, &DataSet::currentRowChanged, this, &RecordNavigator::updateState);
    izle(m_dataSet);
    updateState();
}

void RecordNavigator::setShownRows(QAbstractProxyModel *shown)
{
    m_shown = shown;
    // The proxy's structure changes also refresh the buttons and label.
    izle(shown);
    updateState();
}

void RecordNavigator::izle(QAbstractItemModel *model)
{
    connect(model, &QAbstractItemModel::modelReset, this, &RecordNavigator::updateState);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RecordNavigator::updateState);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordNavigator::updateState);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordNavigator::updateState);
}

QAbstractItemModel *RecordNavigator::gorunen() const
{
    // The cast gives both branches of the conditional the same type.
    return m_shown ? static_cast<QAbstractItemModel *>(m_shown) : m_dataSet;
}

int RecordNavigator::gorunenSatir() const
{
    const int row = m_dataSet->currentRow();
    if (!m_shown || row < 0)
        return row;
    // A data set row that the proxy filters out maps to an invalid index whose row is -1, so the
    // bar behaves as if no row were current.
    return m_shown->mapFromSource(m_dataSet->index(row, 0)).row();
}

void RecordNavigator::git(int shownRow)
{
    QAbstractItemModel *m = gorunen();
    // Targets past the end are clamped to the last row; an empty model gives -1 and nothing moves.
    shownRow = qMin(shownRow, m->rowCount() - 1);
    if (shownRow < 0)
        return;
    m_dataSet->setCurrentRow(m_shown ? m_shown->mapToSource(m_shown->index(shownRow, 0)).row() : shownRow);
}

QString RecordNavigator::positionText() const
{
    return m_position->text();
}

void RecordNavigator::updateState()
{
    QAbstractItemModel *m = gorunen();
    const int row = gorunenSatir();
    const int rows = m->rowCount();
    // "more" means rows not yet fetched. It keeps "Sonraki" and "Son" enabled on the last loaded
    // row and adds "+" to the label.
    const bool more = m->canFetchMore({});
    m_first->setEnabled(row > 0);
    m_prior->setEnabled(row > 0);
    m_next->setEnabled(row >= 0 && (row + 1 < rows || more));
    m_last->setEnabled(row >= 0 && (row + 1 < rows || more));
    // For example, the fifth of 50 loaded rows with more to fetch reads "5 / 50+"; an empty model
    // shows no text.
    m_position->setText(
        rows == 0 ? QString()
                  : QStringLiteral("%1 / %2%3").arg(row + 1).arg(rows).arg(more ? QStringLiteral("+") : QString()));
}
