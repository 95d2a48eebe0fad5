/*
 * Takes the native MySQL handle out of an open Qt SQL connection and returns its socket number; a
 * closed connection, another driver's handle or a null handle gives -1.
 */
#include "baglantisoketi.h"

#include <QSqlDriver>
#include <QVariant>

#include <mysql.h>

int baglantiSoketi(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return -1;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return -1;
    MYSQL *mysql = *static_cast<MYSQL *const *>(handle.constData());
    return mysql ? int(mysql_get_socket(mysql)) : -1;
}
