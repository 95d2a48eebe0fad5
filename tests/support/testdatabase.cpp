/*
 * Gives each test its own fresh database on the shared private server. The constructor picks a
 * unique name and recreates it through a short admin connection. It then opens the test's own
 * connection and session, optionally builds the schema, and points SORVANI_CONFIG_DIR at a
 * temporary folder. clear(), dropAllTables() and the destructor all work through that one session.
 * writeSettings() writes a settings file into the folder that points at this database.
 */
#include "testdatabase.h"

#include "database.h"
#include "schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>

int TestDatabase::serverPort()
{
    bool ok = false;
    // The environment variable wins; a missing, non-numeric or non-positive value falls through to
    // the port file, and if that fails too the program stops.
    int port = qEnvironmentVariable("SORVANI_DB_PORT").toInt(&ok);
    if (!ok || port <= 0) {
        // The port scripts/db chose for this checkout.
        QFile file(QStringLiteral(SORVANI_SOURCE_DIR "/var/db/port"));
        if (file.open(QIODevice::ReadOnly))
            port = file.readAll().trimmed().toInt(&ok);
    }
    if (!ok || port <= 0)
        qFatal("No database port: start the private server with scripts/db start, or set SORVANI_DB_PORT");
    return port;
}

ConnectionParams TestDatabase::serverParams()
{
    ConnectionParams p;
    p.server = QStringLiteral("127.0.0.1");
    p.port = serverPort();
    p.user = QStringLiteral("root");
    p.password = QStringLiteral("vuq");
    // No database is chosen, so these parameters suit creating and dropping databases.
    p.database.clear();
    return p;
}

TestDatabase::TestDatabase(bool withSchema)
{
    static std::atomic<int> counter{0};
    m_params = serverParams();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
    // For example, the third TestDatabase in program tst_foo with process id 4242 is
    // t_tst_foo_4242_2; the counter separates instances in one process, the process id separates
    // programs running at the same time.
    m_params.database = QStringLiteral("t_%1_%2_%3")
                            .arg(program.isEmpty() ? QStringLiteral("test") : program)
                            .arg(QCoreApplication::applicationPid())
                            .arg(counter++);
    m_connection = QStringLiteral("test_") + m_params.database;
    // A separate connection name keeps the admin session apart from the test's own connection,
    // which is opened only after the database exists.
    const QString admin = m_connection + QStringLiteral("_admin");
    {
        SqlSession s(Database::open(serverParams(), admin));
        // Dropping first clears a database left behind under the same name.
        s.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_params.database));
        s.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci")
                   .arg(m_params.database));
    }
    Database::close(admin);
    m_db = Database::open(m_params, m_connection);
    m_session = std::make_unique<SqlSession>(m_db);
    if (withSchema)
        Schema::create(*m_session);
    // This sets the variable for the whole process, so each new TestDatabase redirects the program
    // folder to its own.
    qputenv("SORVANI_CONFIG_DIR", m_folder.path().toUtf8());
}

TestDatabase::~TestDatabase()
{
    // Errors are swallowed so that the destructor never throws; the session is still needed here
    // and is released only afterwards.
    try {
        m_session->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_params.database));
    } catch (...) {
    }
    m_session.reset();
    // Both handles to the connection are dropped before Database::close() releases it by name.
    m_db = QSqlDatabase();
    Database::close(m_connection);
}

QString TestDatabase::folder() const
{
    return m_folder.path() + QLatin1Char('/');
}

void TestDatabase::clear()
{
    const SqlRows tables = m_session->select(QStringLiteral("show tables"));
    for (int i = 0; i < tables.size(); ++i) {
        const QString t = tables.value(i, 0).toString();
        // Every table except the one named version loses its rows.
        if (t.compare(QLatin1String("version"), Qt::CaseInsensitive) != 0)
            m_session->exec(QStringLiteral("TRUNCATE TABLE `%1`").arg(t));
    }
}

void TestDatabase::dropAllTables()
{
    const SqlRows tables = m_session->select(QStringLiteral("show tables"));
    // Unlike clear(), this also removes the version table.
    for (int i = 0; i < tables.size(); ++i)
        m_session->exec(QStringLiteral("DROP TABLE `%1`").arg(tables.value(i, 0).toString()));
}

void TestDatabase::writeSettings(const QString &extra, const QString &fileName)
{
    writeSettings(m_params, extra, fileName);
}

void TestDatabase::writeSettings(const ConnectionParams &login, const QString &extra, const QString &fileName)
{
    QFile f(folder() + fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the test settings file");
    // The last four values are filled in a single arg() pass; extra, such as
    // "[ayarlar]\nekcikissaat=30", follows the login section as written.
    const QString text = QStringLiteral("[login]\nserver=%1\nport=%2\nuser=%3\npassword=%4\ndatabase=%5\n%6\n")
                             .arg(login.server)
                             .arg(login.port)
                             .arg(login.user, login.password, login.database, extra);
    f.write(text.toUtf8());
}
