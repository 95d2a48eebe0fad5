#pragma once

#include <QString>

class DataSet;
class SqlSession;

// The management program's live view of the movement log, which the log's trimming
// counts: the log is cut when the refreshed view holds more than `HareketSilLimit`
// rows.
class HareketGorunumu
{
public:
    virtual ~HareketGorunumu() = default;
    // Reads the log again, staying on the current row. Throws DbError.
    virtual void refresh() = 0;
    virtual int rowCount() = 0;
    // For a view that is only a count: the statement whose one value is the log's row
    // count. It goes in the round trip of the writes before it, and its value comes
    // back through counted() in place of a refresh(). Empty for a view that reads rows.
    virtual QString countSql() const { return {}; }
    virtual void counted(int rows) { Q_UNUSED(rows) }
};

// The view the main window shows: the data module's `harekettable`.
class DataSetHareketGorunumu final : public HareketGorunumu
{
public:
    explicit DataSetHareketGorunumu(DataSet &harekettable)
        : m_dataSet(harekettable)
    {}
    void refresh() override;
    int rowCount() override;

private:
    DataSet &m_dataSet;
};

// Where no window shows the log (the command line): the rows are counted.
class SqlHareketGorunumu final : public HareketGorunumu
{
public:
    explicit SqlHareketGorunumu(SqlSession &session)
        : m_session(session)
    {}
    void refresh() override;
    int rowCount() override { return m_rows; }
    QString countSql() const override;
    void counted(int rows) override { m_rows = rows; }

private:
    SqlSession &m_session;
    int m_rows = 0;
};
