#pragma once

#include <QWidget>

class DataSet;
class ListCommands;
class QAbstractItemModel;
class QAbstractProxyModel;
class QLabel;
class QToolButton;

// The record navigator under a grid: first, previous, next and last row of a data
// set, the position "row / rows", and, when given, the list commands of the same data
// set as further buttons. Where the grid shows only some rows of the data set (a
// search), setShownRows() makes the navigator step through those rows only, so that
// it never makes current a row the user cannot see.
class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit RecordNavigator(DataSet *dataSet, QWidget *parent = nullptr, ListCommands *commands = nullptr);

    QToolButton *first() const { return m_first; }
    QToolButton *prior() const { return m_prior; }
    QToolButton *next() const { return m_next; }
    QToolButton *last() const { return m_last; }
    QString positionText() const;

    void setShownRows(QAbstractProxyModel *shown);

private:
    void updateState();
    void izle(QAbstractItemModel *model);
    QAbstractItemModel *gorunen() const;
    int gorunenSatir() const; // of the current row among the rows shown, or -1
    void git(int shownRow);

    DataSet *m_dataSet;
    QAbstractProxyModel *m_shown = nullptr;
    QToolButton *m_first;
    QToolButton *m_prior;
    QToolButton *m_next;
    QToolButton *m_last;
    QLabel *m_position;
};
