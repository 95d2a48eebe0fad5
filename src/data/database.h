#pragma once

#include "connectionparams.h"

#include <QSqlDatabase>

namespace Database {

// Opens a connection under the given Qt connection name (one per thread), sets the
// character set and the non-strict SQL mode the system relies on, and returns it.
// Throws DbError naming the server and giving the server's answer. With an empty
// database name the connection is made to the server only.
QSqlDatabase open(const ConnectionParams &params, const QString &connectionName);

// Opens a lost connection again on the same handle, so that every session and model
// made on it goes on working, with the session settings set again. Throws DbError.
void reopen(QSqlDatabase &db);

// Closes and forgets the named connection.
void close(const QString &connectionName);

} // namespace Database
