#pragma once

#include <QString>
#include <QStringList>

class DataSet;
class SqlSession;

// The database's tables at schema 5.2.0.11, defined once: `sorvani init` creates them
// on InnoDB; the upgrade creates the archive tables of old databases on MyISAM.
namespace Schema {

constexpr int kVersion[4] = {5, 2, 0, 11};
QString versionText(); // "5.2.0.11"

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

// True when every table the programs work on is there (`version` and the archives,
// which the upgrade adds to older databases, aside).
bool hasMainTables(SqlSession &session);

// Where main tables are missing, creates every table the database lacks, with every
// key, and leaves the existing ones as they are. A database that had none of the main
// tables (a new one, or one left with only what an upgrade made) is then whole at the
// current schema and its `version` row says so; where some were there, the upgrade
// brings them up to date. Returns false and changes nothing when the main tables are
// all there. On a failure the tables this call made are taken away again.
bool create(SqlSession &session);

// The pass numbers of the terminals that number their passes (`terminal_gecisleri`: which
// pass of which terminal is recorded), created when missing. Kept apart from the tables
// above: a database of any schema version gains it when a program that links terminals
// starts, and neither the upgrade nor its backup need it. InnoDB, whatever the rest, since
// its row is written in one transaction with the pass's records. Likewise
// `cevrimdisi_gecisler`: the keys of the passes a control panel judged while the database
// did not answer, written with their records when it answers again.
void createPassNumbers(SqlSession &session);

// The records keep a terminal's number in a tinyint column (`hareketler.cihaz`): a terminal
// numbered beyond 127 would have its passes refused by the server, or recorded under
// another number. The terminal table of either program refuses such a number when stored.
void limitTerminalNumbers(DataSet &cihazlar);

} // namespace Schema
