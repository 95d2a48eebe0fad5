/*
 * Two ways of counting the movement log: one re-reads the shown data set, the other runs one count
 * statement.
 */
#include "hareketgorunumu.h"

#include "dataset.h"
#include "sqlsession.h"

void DataSetHareketGorunumu::refresh()
{
    m_dataSet.refresh();
}

int DataSetHareketGorunumu::rowCount()
{
    return m_dataSet.rowCountAll();
}

void SqlHareketGorunumu::refresh()
{
    m_rows = m_session.select(countSql()).value(0, 0).toInt();
}

QString SqlHareketGorunumu::countSql() const
{
    return QStringLiteral("select count(*) from hareketler");
}
