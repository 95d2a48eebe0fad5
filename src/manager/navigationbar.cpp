/*
 * A scrolling left-hand bar whose content widget holds a vertical column of folding groups. The
 * constructor builds the column with a trailing stretch, and each addGroup call puts a header
 * button, a box of item buttons and a gap just before that stretch. Groups therefore appear in the
 * order they are added. Each item button shows an action and follows its enabled state; the
 * header's checked state shows or hides its box.
 */
#include "navigationbar.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Rules are keyed by object name, so only widgets given navContent, navGroup, navItems or navItem
// get these looks.
const char *const kStyle = R"(
NavigationBar, #navContent { background-color: #D6E4F5; border: none; }
QToolButton#navGroup { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #C3D6EF);
                       border: 1px solid #9DB9E0; border-radius: 3px; padding: 5px 6px; font-weight: bold;
                       color: #1C3F6E; text-align: left; }
QToolButton#navGroup:hover { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #FED547); }
QWidget#navItems { background-color: #FFFFFF; border: 1px solid #9DB9E0; border-top: none; }
QToolButton#navItem { border: 1px solid transparent; border-radius: 2px; padding: 2px 2px; color: #1C3F6E;
                      background: transparent; }
QToolButton#navItem:hover { border-color: #E3B530; background-color: #FEEBA7; }
QToolButton#navItem:pressed { background-color: #FED547; }
QToolButton#navItem:disabled { color: #8A96A6; }
)";
}

NavigationBar::NavigationBar(QWidget *parent)
    : QScrollArea(parent)
{
    setStyleSheet(QString::fromLatin1(kStyle));
    // The content follows the viewport's width, and with no horizontal bar the buttons fill the
    // width and only the vertical bar scrolls.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("navContent"));
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(4, 6, 4, 6);
    m_layout->setSpacing(0);
    // The stretch keeps the groups packed at the top; addGroup always inserts before it.
    m_layout->addStretch();
    setWidget(content);
}

void NavigationBar::addGroup(const QString &caption, const QList<QAction *> &items)
{
    auto *header = new QToolButton;
    header->setObjectName(QStringLiteral("navGroup"));
    header->setText(caption);
    // A checked header means an open group, so every group starts unfolded with a down arrow.
    header->setCheckable(true);
    header->setChecked(true);
    header->setArrowType(Qt::DownArrow);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("navItems"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(3, 3, 3, 5);
    boxLayout->setSpacing(1);
    for (QAction *action : items) {
        auto *item = new QToolButton;
        item->setObjectName(QStringLiteral("navItem"));
        // The button takes the action's text, icon and enabled state and triggers it when clicked,
        // so guncelle's changes show here too.
        item->setDefaultAction(action);
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        item->setIconSize(QSize(20, 20));
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        item->setCursor(Qt::PointingHandCursor);
        boxLayout->addWidget(item);
    }
    // The box is the connection's context, so the connection ends when the box is destroyed.
    connect(header, &QToolButton::toggled, box, [header, box](bool open) {
        box->setVisible(open);
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });

    // First group: the count is 1 (the stretch), so at is 0; the header, box and spacing go to 0,
    // 1 and 2, and the stretch moves to 3. The next group then gets at = 3.
    const int at = m_layout->count() - 1; // before the stretch
    m_layout->insertWidget(at, header);
    m_layout->insertWidget(at + 1, box);
    m_layout->insertSpacing(at + 2, 8);
}
