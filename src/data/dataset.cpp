/*
 * Wraps a table in a manual-submit model that keeps its own current row, filters itself by a
 * master set's current id, and validates dirty cells before posting. open() applies the master
 * filter and reads the table, and after that each currentRowChanged from the master repeats the
 * read. post() validates the rows, runs the before-post hook, submits, and refreshes while keeping
 * the current id. Column limits are read from the server once, on the first successful read.
 */
#include "dataset.h"

#include "dberror.h"
#include "sqlliteral.h"

#include <QSqlError>
#include <QSqlRecord>

DataSet::DataSet(const QString &table, const QSqlDatabase &db, QObject *parent)
    : QSqlTableModel(parent, db)
{
    setObjectName(table);
    setTable(table);
    setEditStrategy(QSqlTableModel::OnManualSubmit);
}

void DataSet::setSortColumn(const QString &column)
{
    m_sortColumn = column;
    setSort(fieldIndex(column), Qt::AscendingOrder);
}

void DataSet::setMaster(DataSet *master, const QString &detailColumn)
{
    m_master = master;
    m_detailColumn = detailColumn;
    // Master moves are ignored until open() has run, so the detail is not read early.
    connect(master, &DataSet::currentRowChanged, this, [this] {
        if (m_open)
            followMaster();
    });
}

void DataSet::select_()
{
    // A failed read (the table dropped, the link lost) leaves the model without its
    // table's columns; it is bound to the table again before the next read.
    if (record().isEmpty()) {
        // The filter and the sort are applied again after setTable, so the re-bound model reads
        // the same rows in the same order. The sort column is looked up again by its name.
        const QString rowFilter = filter();
        setTable(tableName());
        setFilter(rowFilter);
        if (!m_sortColumn.isEmpty())
            setSort(fieldIndex(m_sortColumn), Qt::AscendingOrder);
    }
    if (!m_limitsRead) {
        // If this read throws, m_limitsRead stays false, and the next read tries again.
        m_limits = ColumnLimit::read(database(), tableName());
        m_limitsRead = true;
    }
    if (!select())
        throw DbError::fromSqlError(lastError(), selectStatement());
}

void DataSet::followMaster()
{
    if (m_master) {
        const QVariant id = m_master->currentId();
        // A master with no current row or a null id gives "1 = 0", so the detail shows no rows.
        if (id.isValid() && !id.isNull())
            setFilter(QStringLiteral("`%1` = %2").arg(m_detailColumn, sql::quote(id.toString())));
        else
            setFilter(QStringLiteral("1 = 0"));
    }
    select_();
    setCurrentRow(rowCount() > 0 ? 0 : -1);
}

void DataSet::open()
{
    followMaster();
    m_open = true;
}

void DataSet::refresh()
{
    const QVariant id = currentId();
    select_();
    int row = rowCount() > 0 ? 0 : -1;
    // The previous id is searched for through each fetched batch, and more rows are fetched until
    // it is found or all rows are in. If the id is gone, the first row stays current.
    if (id.isValid()) {
        const int col = fieldIndex(QStringLiteral("id"));
        for (;;) {
            bool found = false;
            for (int r = 0; r < rowCount(); ++r) {
                if (QSqlTableModel::data(index(r, col)) == id) {
                    row = r;
                    found = true;
                    break;
                }
            }
            if (found || !canFetchMore())
                break;
            fetchMore();
        }
    }
    // -2 matches no row, so currentRowChanged fires even when the row number is unchanged.
    m_current = -2; // force the signal
    setCurrentRow(row);
}

void DataSet::setCurrentRow(int row)
{
    // A row past the end is clamped to the last row, which gives -1 when there are no rows.
    if (row >= rowCount())
        row = rowCount() - 1;
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

QVariant DataSet::currentValue(const QString &column) const
{
    if (m_current < 0 || m_current >= rowCount())
        return {};
    return QSqlTableModel::data(index(m_current, fieldIndex(column)));
}

int DataSet::rowCountAll()
{
    // QSqlTableModel reads in batches, so every batch is fetched before the full count is
    // returned.
    while (canFetchMore())
        fetchMore();
    return rowCount();
}

int DataSet::append()
{
    // All rows are fetched first, so the new row is placed after the table's real last row and not
    // after the last fetched batch.
    rowCountAll();
    const int row = rowCount();
    insertRow(row);
    // The key is sent as NULL, so a row posted with no other value still inserts and
    // takes the next number.
    QSqlTableModel::setData(index(row, fieldIndex(QStringLiteral("id"))), QVariant());
    if (m_master) {
        const QVariant id = m_master->currentId();
        QSqlTableModel::setData(index(row, fieldIndex(m_detailColumn)), id);
    }
    m_current = -2;
    setCurrentRow(row);
    Q_EMIT afterInsert();
    return row;
}

bool DataSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return QSqlTableModel::setData(index, value, role);
    QVariant stored = value;
    const ColumnLimit limit = columnLimit(index.column());
    // Number, date and time values are converted through accept(). A value it refuses is kept as
    // typed, so checkRows() can name the problem, while an empty or null value is stored as null.
    // For example, "85,50" in a Real column is stored as 85.5.
    if (limit.kind() != ColumnLimit::Kind::Text && limit.kind() != ColumnLimit::Kind::Other) {
        const QVariant accepted = limit.accept(value, QString(), nullptr);
        if (accepted.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
            stored = accepted.isValid() ? accepted : QVariant();
    }
    // An edit that leaves the value as it was marks nothing (the model says "done" and
    // keeps the row clean), so editing starts with the first edit that makes a change.
    const bool wasDirty = isDirty();
    const bool ok = QSqlTableModel::setData(index, stored, role);
    if (ok && !wasDirty && isDirty())
        Q_EMIT afterEdit();
    return ok;
}

ColumnLimit DataSet::columnLimit(int column) const
{
    // Limits are keyed by the lower-case column name. A column without an entry gets a default
    // ColumnLimit of kind Other.
    return m_limits.value(record().fieldName(column).toLower());
}

void DataSet::setLabel(const QString &column, const QString &label)
{
    m_labels.insert(column, label);
}

QString DataSet::label(int column) const
{
    const QString name = record().fieldName(column);
    // A required column's label takes priority over setLabel and the header caption, and the field
    // name is the last fallback.
    for (const auto &[c, l] : m_required) {
        if (c == name)
            return l;
    }
    const QString caption = headerData(column, Qt::Horizontal).toString();
    return m_labels.value(name, caption.isEmpty() ? name : caption);
}

void DataSet::setRequired(const QString &column, const QString &label)
{
    m_required.append({column, label});
    m_labels.insert(column, label);
}

void DataSet::setRange(const QString &column, int min, int max, const QString &message)
{
    m_ranges.append({column, min, max, message});
}

void DataSet::checkRows() const
{
    // A row already stored keeps what it has unless the column was changed.
    for (const auto &[column, label] : m_required) {
        const int c = fieldIndex(column);
        for (int row = 0; row < rowCount(); ++row) {
            const QModelIndex i = index(row, c);
            if (!isDirty(i))
                continue;
            const QVariant v = data(i, Qt::EditRole);
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                throw DbError(0, QStringLiteral("Field '%1' must have a value").arg(label));
        }
    }
    // Nothing is sent that the column would cut or zero without a word.
    for (int c = 0; c < columnCount(); ++c) {
        const ColumnLimit limit = columnLimit(c);
        for (int row = 0; row < rowCount(); ++row) {
            const QModelIndex i = index(row, c);
            if (!isDirty(i))
                continue;
            QString refusal;
            // Only the refusal text is used here, and the converted value is discarded.
            limit.accept(data(i, Qt::EditRole), label(c), &refusal);
            if (!refusal.isEmpty())
                throw DbError(0, refusal);
        }
    }
    for (const Range &r : m_ranges) {
        const int c = fieldIndex(r.column);
        for (int row = 0; row < rowCount(); ++row) {
            const QModelIndex i = index(row, c);
            // Null cells pass the range check, because only the required list refuses them. A
            // value that is not a whole number, such as "abc", fails the check.
            if (!isDirty(i) || data(i, Qt::EditRole).isNull())
                continue;
            bool ok = false;
            const qlonglong v = data(i, Qt::EditRole).toLongLong(&ok);
            if (!ok || v < r.min || v > r.max)
                throw DbError(0, r.message);
        }
    }
}

void DataSet::post()
{
    checkRows();
    // The hook runs only after every check has passed, and before anything is submitted.
    if (m_beforePost)
        m_beforePost();
    if (!submitAll())
        throw DbError::fromSqlError(lastError());
    Q_EMIT afterPost();
    refresh();
}

void DataSet::cancel()
{
    revertAll();
    // revertAll() drops unsubmitted inserted rows, so a current row past the new end moves to the
    // last row.
    if (m_current >= rowCount())
        setCurrentRow(rowCount() - 1);
}

void DataSet::removeCurrent()
{
    if (m_current < 0)
        return;
    Q_EMIT beforeDelete();
    const int row = m_current;
    removeRow(row);
    if (!submitAll()) {
        const DbError e = DbError::fromSqlError(lastError());
        // The failed delete is reverted before the error is thrown, so the row stays in the model.
        revertAll();
        throw e;
    }
    Q_EMIT afterDelete();
    m_current = -2;
    // The row that takes the deleted one's place becomes current. Deleting the last row selects
    // the row before it, and an emptied set gives -1.
    setCurrentRow(qMin(row, rowCount() - 1));
}
