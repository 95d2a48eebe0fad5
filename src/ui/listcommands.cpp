/*
 * Creates the five list actions, all owned by this object, and ties each to one DataSet call
 * through Command::connect with the window. Whether a command succeeds or throws, "Kaydet" is
 * afterwards enabled to match the data set's pending changes. changed() is emitted only when the
 * command returned normally. Signals from the data set keep the same state up to date when it
 * changes outside these commands.
 */
#include "listcommands.h"

#include "command.h"
#include "dataset.h"
#include "messages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

ListCommands::ListCommands(DataSet *dataSet, QWidget *window)
    : QObject(window)
    , m_dataSet(dataSet)
    , m_window(window)
{
    QStyle *style = window->style();
    m_yeni = new QAction(style->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Yeni"), this);
    m_kaydet = new QAction(style->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Kaydet"), this);
    m_sil = new QAction(style->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Sil"), this);
    m_iptal = new QAction(style->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("İptal"), this);
    m_yenile = new QAction(style->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Yenile"), this);

    // When a command throws, the state is still refreshed and the exception is rethrown for
    // Command's handler; changed() is then skipped.
    auto wire = [this](QAction *action, std::function<void()> command) {
        Command::connect(action, m_window, [this, command = std::move(command)] {
            try {
                command();
            } catch (...) {
                updateState();
                throw;
            }
            updateState();
            Q_EMIT changed();
        });
    };
    wire(m_yeni, [this] { m_dataSet->append(); });
    wire(m_kaydet, [this] { m_dataSet->post(); });
    // Without a current row nothing happens. Without a question, or with an empty one, the row is
    // deleted without asking; answering No keeps it.
    wire(m_sil, [this] {
        if (m_dataSet->currentRow() < 0)
            return;
        const QString question = m_deleteQuestion ? m_deleteQuestion() : QString();
        if (!question.isEmpty() && !Messages::question(m_window, question))
            return;
        m_dataSet->removeCurrent();
    });
    wire(m_iptal, [this] { m_dataSet->cancel(); });
    wire(m_yenile, [this] { m_dataSet->refresh(); });

    connect(m_dataSet, &DataSet::afterInsert, this, &ListCommands::updateState);
    connect(m_dataSet, &DataSet::afterEdit, this, &ListCommands::updateState);
    connect(m_dataSet, &DataSet::afterPost, this, &ListCommands::updateState);
    connect(m_dataSet, &QAbstractItemModel::modelReset, this, &ListCommands::updateState);
    updateState();
}

void ListCommands::updateState()
{
    m_kaydet->setEnabled(m_dataSet->hasPendingChanges());
}

// The action is triggered instead of calling post() directly, so the save goes through the same
// wrapper, refresh and changed() signal.
void ListCommands::postIfChanged()
{
    if (m_dataSet->hasPendingChanges())
        m_kaydet->trigger();
}

namespace {

// The list's buttons share one width where the bar has room and give way to their texts
// where it has not, so that a narrow list keeps every button whole.
class ListButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override
    {
        QSize size = QToolButton::sizeHint();
        // The preferred width is at least 80 px. Because minimumSizeHint is the natural size, the
        // layout can shrink a button down to its text and icon but no further.
        size.setWidth(std::max(size.width(), 80));
        return size;
    }
    QSize minimumSizeHint() const override { return QToolButton::sizeHint(); }
};

} // namespace

QWidget *ListCommands::buttonBar(QWidget *parent) const
{
    auto *bar = new QWidget(parent);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QAction *action : {m_yeni, m_kaydet, m_sil, m_iptal, m_yenile}) {
        auto *button = new ListButton(bar);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        layout->addWidget(button);
    }
    // The trailing stretch keeps the buttons packed to the left.
    layout->addStretch();
    return bar;
}
