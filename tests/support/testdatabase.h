#pragma once

#include "connectionparams.h"
#include "sqlsession.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>

// A fresh database on the private server for one test program, dropped at the end,
// with a program folder of its own (SORVANI_CONFIG_DIR) for settings and files.
// The server is the one scripts/db runs: 127.0.0.1, port SORVANI_DB_PORT or else the
// one the script keeps in var/db/port, root with the system's default password.
class TestDatabase
{
public:
    // `withSchema` creates every table at the current schema.
    explicit TestDatabase(bool withSchema = true);
    ~TestDatabase();

    ConnectionParams params() const { return m_params; }
    QString name() const { return m_params.database; }
    QSqlDatabase db() const { return m_db; }
    SqlSession &session() { return *m_session; }
    QString folder() const; // the program folder, with a trailing separator

    // Empties every table (between cases).
    void clear();
    // Drops every table (for tests that start from an empty database).
    void dropAllTables();
    // Writes "sorvani.ini" in the program folder pointing at this database, with the
    // given extra lines (for example "[ayarlar]\nekcikissaat=30").
    void writeSettings(const QString &extra = {}, const QString &fileName = QStringLiteral("sorvani.ini"));
    // The same with other connection values in section `login`.
    void writeSettings(const ConnectionParams &login, const QString &extra,
                       const QString &fileName = QStringLiteral("sorvani.ini"));

    static ConnectionParams serverParams(); // the server, no database
    static int serverPort();

private:
    ConnectionParams m_params;
    QSqlDatabase m_db;
    std::unique_ptr<SqlSession> m_session;
    QTemporaryDir m_folder;
    QString m_connection;
};
