#pragma once

#include <QScrollArea>

class QAction;
class QVBoxLayout;

// The navigation bar on the left of the main window: groups with a caption that folds
// them, each holding items that trigger actions (and follow their enabled state).
class NavigationBar : public QScrollArea
{
    Q_OBJECT
public:
    explicit NavigationBar(QWidget *parent = nullptr);

    void addGroup(const QString &caption, const QList<QAction *> &items);

private:
    QVBoxLayout *m_layout;
};
