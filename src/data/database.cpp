/*
 * Opens, reopens and closes the named Qt MySQL connections. After each successful open or reopen
 * it sets the session's character set and non-strict SQL mode, and it turns every failure into a
 * DbError.
 */
#include "database.h"

#include "dberror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Database {

namespace {

// Every session of the system: utf8mb4 and the non-strict conversions.
void setUpSession(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    for (const char *setup : {"SET NAMES utf8mb4", "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"}) {
        if (!q.exec(QString::fromLatin1(setup)))
            throw DbError::fromSqlError(q.lastError(), QString::fromLatin1(setup));
    }
}

} // namespace

QSqlDatabase open(const ConnectionParams &params, const QString &connectionName)
{
    // Any connection already registered under this name is closed and removed first, so the new
    // one starts from these settings.
    if (QSqlDatabase::contains(connectionName))
        close(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (!db.isValid())
        throw DbError(0, QStringLiteral("MySQL sürücüsü yüklenemedi (QMYSQL)"));
    db.setHostName(params.server);
    db.setPort(params.port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setDatabaseName(params.database);
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(params.connectTimeout);
    // Read and write limits are set only for a positive ioTimeout. For example, 2 adds
    // ";MYSQL_OPT_READ_TIMEOUT=2;MYSQL_OPT_WRITE_TIMEOUT=2".
    if (params.ioTimeout > 0)
        options += QStringLiteral(";MYSQL_OPT_READ_TIMEOUT=%1;MYSQL_OPT_WRITE_TIMEOUT=%1").arg(params.ioTimeout);
    db.setConnectOptions(options);
    if (!db.open()) {
        const DbError e = DbError::fromSqlError(db.lastError());
        // The error is copied before the handle is dropped, and the handle is dropped so that
        // removeDatabase finds no copy still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(e.number(), QStringLiteral("%1: %2").arg(params.describe(), e.text()));
    }
    setUpSession(db);
    return db;
}

void reopen(QSqlDatabase &db)
{
    db.close();
    if (!db.open())
        throw DbError::fromSqlError(db.lastError());
    setUpSession(db);
}

void close(const QString &connectionName)
{
    {
        // The handle lives in its own scope, so it has been released when the connection is
        // removed.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace Database
