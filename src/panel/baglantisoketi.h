#pragma once

#include <QSqlDatabase>

// The socket of an open MySQL connection, or -1: another thread may shut it down to end
// a statement that hangs on a server that does not answer (the statement then fails
// at once, as on a lost link). Read it on the connection's thread.
int baglantiSoketi(const QSqlDatabase &db);
