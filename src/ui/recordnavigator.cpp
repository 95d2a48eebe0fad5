#include "recordnavigator.h"

#include "dataset.h"
#include "listcommands.h"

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

    connect(m_first, &QToolButton::clicked, this, [this] { m_dataSet->setCurrentRow(0); });
    connect(m_prior, &QToolButton::clicked, this,
            [this] { m_dataSet->setCurrentRow(qMax(0, m_dataSet->currentRow() - 1)); });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_dataSet->currentRow() + 1 >= m_dataSet->rowCount() && m_dataSet->canFetchMore())
            m_dataSet->fetchMore();
        m_dataSet->setCurrentRow(m_dataSet->currentRow() + 1);
    });
    connect(m_last, &QToolButton::clicked, this, [this] { m_dataSet->setCurrentRow(m_dataSet->rowCountAll() - 1); });

    connect(m_dataSet, &DataSet::currentRowChanged, this, &RecordNavigator::updateState);
    connect(m_dataSet, &QAbstractItemModel::modelReset, this, &RecordNavigator::updateState);
    connect(m_dataSet, &QAbstractItemModel::rowsInserted, this, &RecordNavigator::updateState);
    connect(m_dataSet, &QAbstractItemModel::rowsRemoved, this, &RecordNavigator::updateState);
    updateState();
}

QString RecordNavigator::positionText() const
{
    return m_position->text();
}

void RecordNavigator::updateState()
{
    const int row = m_dataSet->currentRow();
    const int rows = m_dataSet->rowCount();
    const bool more = m_dataSet->canFetchMore();
    m_first->setEnabled(row > 0);
    m_prior->setEnabled(row > 0);
    m_next->setEnabled(row >= 0 && (row + 1 < rows || more));
    m_last->setEnabled(row >= 0 && (row + 1 < rows || more));
    m_position->setText(
        rows == 0 ? QString()
                  : QStringLiteral("%1 / %2%3").arg(row + 1).arg(rows).arg(more ? QStringLiteral("+") : QString()));
}
