#pragma once

#include <QString>
#include <QStringList>

class SqlSession;

// The database's tables at schema 5.2.0.10, defined once: `sorvani init` creates them
// on InnoDB; the upgrade creates the archive tables of old databases on MyISAM.
namespace Schema {

constexpr int kVersion[4] = {5, 2, 0, 10};
QString versionText(); // "5.2.0.10"

// The tables of the system, in creation order.
QStringList tables();
QStringList archiveTables();

// CREATE TABLE for one table (a live table or an archive) on the given engine.
QString createTableSql(const QString &table, const QString &engine);

// The movement log as the main window's "empty" command re-creates it: the same
// columns on MyISAM, with the primary key only.
QString createBareMovementLogSql();

// True when the connection's database holds at least one of the system's tables.
bool hasAnyTable(SqlSession &session);

// Creates every table with every key and the `version` row. Returns false and changes
// nothing when the database already holds any of the system's tables.
bool create(SqlSession &session);

} // namespace Schema
