/*
 * Implements init and upgrade. init connects to the server without a database name and creates the
 * configured database if the server lacks it. It then reconnects to that database and runs
 * SchemaUpgrade unless the main tables are already there; a database created in this run is
 * dropped again if that upgrade fails. upgrade prints the stored version, runs SchemaUpgrade on
 * the existing database and leaves finishUpgrade to report the backup and the resulting version.
 * Both treat any final version other than Schema::versionText() as a failure.
 */
#include "ayarlar.h"
#include "cli.h"
#include "clock.h"
#include "database.h"
#include "dberror.h"
#include "programfolder.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "upgrade.h"

#include <QTextStream>

namespace cli {

namespace {

QString storedVersion(SqlSession &s)
{
    try {
        const SqlRows r = s.select(QStringLiteral("select v1, v2, v3, v4 from version where id=%1").arg(sql::quote(1)));
        if (r.isEmpty())
            return QStringLiteral("none");
        return QStringLiteral("%1.%2.%3.%4")
            .arg(r.value(0, 0).toInt())
            .arg(r.value(0, 1).toInt())
            .arg(r.value(0, 2).toInt())
            .arg(r.value(0, 3).toInt());
    } catch (const DbError &) {
        return QStringLiteral("none");
    }
}

// What an upgrade left: the stored version and the backup, or what stopped it. Any
// version but the current one is a failure.
int finishUpgrade(SqlSession &s, const SchemaUpgrade &upgrade, const DbError *error)
{
    // An upgrade that made no backup file reports "none".
    const QString backup = upgrade.backupFile().isEmpty() ? QStringLiteral("none") : upgrade.backupFile();
    // On failure the version is not read again; the message carries the statement that was running
    // when the upgrade stopped.
    if (error) {
        out() << "backup: " << backup << Qt::endl;
        return fail(QStringLiteral("upgrade failed: %1 (while running: %2)").arg(error->text(), error->sql()));
    }
    const QString after = storedVersion(s);
    out() << "version after: " << after << Qt::endl;
    out() << "backup: " << backup << Qt::endl;
    if (after != Schema::versionText())
        return fail(
            QStringLiteral("upgrade failed: the database is at version %1, not %2").arg(after, Schema::versionText()));
    return 0;
}

} // namespace

int runInit(const QStringList &)
{
    const ConnectionParams params = Ayarlar::read(settings()).login;
    ConnectionParams server = params;
    // Clearing the database name connects to the server alone, so the database can be created when
    // it does not exist yet.
    server.database.clear();
    bool createdDatabase = false;
    {
        QSqlDatabase db = connect(server, QStringLiteral("cli_server"));
        if (!db.isValid())
            return 1;
        SqlSession s(db);
        // The local handle is dropped so that only the session refers to the server connection
        // when the block ends.
        db = QSqlDatabase();
        const SqlRows existing
            = s.select(QStringLiteral("select schema_name from information_schema.schemata where schema_name=%1")
                           .arg(sql::quote(params.database)));
        if (existing.isEmpty()) {
            // The new database uses utf8mb4 with Turkish collation; createdDatabase records that
            // this run made it.
            s.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci")
                       .arg(sql::identifier(params.database)));
            createdDatabase = true;
        }
    }
    // Runs after the block, once the session on the server connection has gone out of scope.
    Database::close(QStringLiteral("cli_server"));
    QSqlDatabase db = connect(params);
    if (!db.isValid())
        return 1;
    SqlSession s(db);
    try {
        // A database that already holds the main tables is left as it is, and init returns 0
        // without upgrading.
        if (Schema::hasMainTables(s)) {
            out() << "database " << params.database << " already holds the system's tables; nothing changed"
                  << Qt::endl;
            return 0;
        }
        // The tables that are missing are created; what an earlier run left is kept and
        // brought to the current schema.
        SystemClock clock;
        SchemaUpgrade(s, params.database, ProgramFolder::path(), clock).run();
    } catch (const DbError &e) {
        // Only a database this run created is dropped; one that existed before keeps whatever the
        // failed upgrade left in it.
        if (createdDatabase)
            s.exec(QStringLiteral("DROP DATABASE %1").arg(sql::identifier(params.database)));
        return fail(QStringLiteral("%1: %2").arg(params.describe(), e.text()));
    }
    const QString version = storedVersion(s);
    if (version != Schema::versionText())
        return fail(QStringLiteral("%1: the database is at version %2, not %3")
                        .arg(params.describe(), version, Schema::versionText()));
    out() << "database " << params.database << " created at schema " << Schema::versionText() << Qt::endl;
    return 0;
}

int runUpgrade(const QStringList &)
{
    const ConnectionParams params = Ayarlar::read(settings()).login;
    QSqlDatabase db = connect(params);
    if (!db.isValid())
        return 1;
    SqlSession s(db);
    // Read before the run so the output shows both the before and the after version.
    out() << "version before: " << storedVersion(s) << Qt::endl;
    SystemClock clock;
    SchemaUpgrade upgrade(s, params.database, ProgramFolder::path(), clock);
    try {
        upgrade.run();
    } catch (const DbError &e) {
        // The caught error is passed by address, and finishUpgrade reports it with the backup
        // without reading the version again.
        return finishUpgrade(s, upgrade, &e);
    }
    return finishUpgrade(s, upgrade, nullptr);
}

} // namespace cli
