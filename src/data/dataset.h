#pragma once

#include "columnlimit.h"

#include <QHash>
#include <QPointer>
#include <QSqlTableModel>

#include <functional>

// An editable data set over one table: the rows a window shows and changes, with a
// current row, an optional master whose current row chooses the rows shown (only
// those rows are read), and the events the windows hook into. Changes are kept until
// post(); a change sends only the changed columns and finds the row by its key.
class DataSet : public QSqlTableModel
{
    Q_OBJECT
public:
    DataSet(const QString &table, const QSqlDatabase &db, QObject *parent = nullptr);

    // Rows sorted by this column (ascending).
    void setSortColumn(const QString &column);
    // Follow the master's current row: show rows whose `detailColumn` equals the
    // master's `id`; a new row takes the master's `id` there.
    void setMaster(DataSet *master, const QString &detailColumn);
    DataSet *master() const { return m_master; }

    // Reads the rows; throws DbError.
    void open();
    bool isOpen() const { return m_open; }
    // Reads again and stays on the row with the same id where it still exists.
    void refresh();

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    QVariant currentValue(const QString &column) const;
    QVariant currentId() const { return currentValue(QStringLiteral("id")); }
    int rowCountAll(); // every row, fetching what is not read yet

    // Appends a row (and makes it current); fills the master link.
    int append();
    // A column that must have a value: post() refuses a new or changed row where it is
    // empty (no value, or an empty text) with "Field '<label>' must have a value",
    // keeping the changes.
    void setRequired(const QString &column, const QString &label);
    // A whole-number column whose value must lie from `min` to `max`: post() refuses a
    // new or changed row outside it with `message`, keeping the changes.
    void setRange(const QString &column, int min, int max, const QString &message);
    // Runs in post() once the checks above have passed, before anything is sent: it may change
    // the rows (add some), or refuse by throwing DbError, which keeps the changes.
    void setBeforePost(std::function<void()> beforePost) { m_beforePost = std::move(beforePost); }
    // Sends every pending change; throws DbError, keeping the changes.
    void post();
    // Drops pending changes.
    void cancel();
    // Deletes the current row at once; throws DbError.
    void removeCurrent();
    bool hasPendingChanges() const { return isDirty(); }

    // What a column can hold (read with the rows); a value given to setData() is taken
    // through it, and post() refuses, naming the field, a value the column cannot hold.
    ColumnLimit columnLimit(int column) const;
    // The name a refusal gives a column: the label set here or with setRequired(), or
    // its caption.
    void setLabel(const QString &column, const QString &label);
    QString label(int column) const;

    // A value the column cannot hold is kept as given (post() then refuses it); a number
    // or date given as text is stored as its value ("85,50" as 85.5).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void currentRowChanged(int row);
    void afterInsert();
    void afterEdit();
    void afterPost();
    void beforeDelete();
    void afterDelete();

private:
    void followMaster();
    void select_();
    void checkRows() const;

    struct Range
    {
        QString column;
        int min;
        int max;
        QString message;
    };
    QList<QPair<QString, QString>> m_required; // column, label
    QHash<QString, QString> m_labels;          // column, label
    QHash<QString, ColumnLimit> m_limits;      // by lower-case column name
    bool m_limitsRead = false;
    QList<Range> m_ranges;
    std::function<void()> m_beforePost;
    QString m_sortColumn;
    QPointer<DataSet> m_master;
    QString m_detailColumn;
    int m_current = -1;
    bool m_open = false;
};
