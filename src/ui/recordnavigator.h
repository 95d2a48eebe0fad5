#pragma once

#include <QWidget>

class DataSet;
class ListCommands;
class QLabel;
class QToolButton;

// The record navigator under a grid: first, previous, next and last row of a data
// set, the position "row / rows", and, when given, the list commands of the same data
// set as further buttons.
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

private:
    void updateState();

    DataSet *m_dataSet;
    QToolButton *m_first;
    QToolButton *m_prior;
    QToolButton *m_next;
    QToolButton *m_last;
    QLabel *m_position;
};
