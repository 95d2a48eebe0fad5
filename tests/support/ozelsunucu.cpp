/*
 * Runs a throwaway MariaDB server for a single test. The constructor writes a settings file into a
 * temporary folder and picks a free port. kur() builds the data folder, baslat() starts mariadbd
 * and polls until a connection succeeds, and veritabaniOlustur() creates a database on it.
 * durdur(), dondur() and coz() act on the server by process id with SIGTERM, SIGSTOP and SIGCONT.
 * The calls go in the order constructor, kur, baslat, then the rest, and the destructor always
 * ends with durdur().
 */
#include "ozelsunucu.h"

#include "database.h"
#include "dberror.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QDir>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Listening on port 0 makes the system choose a free port; the listener closes on return, which
// leaves the port for the server to bind.
quint16 bosPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

OzelSunucu::OzelSunucu()
    // Not named after the application: the server's settings file takes no spaces.
    : m_dir(QDir::tempPath() + QStringLiteral("/ozel-sunucu-XXXXXX"))
    , m_port(bosPort())
{
    QFile cnf(m_dir.filePath(QStringLiteral("my.cnf")));
    if (!cnf.open(QIODevice::WriteOnly))
        qFatal("my.cnf");
    // %1 is the temporary folder and %2 the chosen port, so data, socket, pid file, temporary
    // files and the error log all stay inside the folder; the character set and collation match
    // the ones veritabaniOlustur() asks for.
    cnf.write(QStringLiteral("[mariadbd]\ndatadir=%1/data\nsocket=%1/s.sock\npid-file=%1/s.pid\nport=%2\ntmpdir=%1\n"
                             "bind-address=127.0.0.1\nskip-name-resolve\nskip-grant-tables\n"
                             "character-set-server=utf8mb4\ncollation-server=utf8mb4_turkish_ci\n"
                             "innodb_buffer_pool_size=32M\ninnodb_log_file_size=8M\nlog-error=%1/err.log\n")
                  .arg(m_dir.path())
                  .arg(m_port)
                  .toUtf8());
}

QString OzelSunucu::hataKaydi() const
{
    QFile f(m_dir.filePath(QStringLiteral("err.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool OzelSunucu::kur()
{
    QProcess p;
    p.start(QStringLiteral("mariadb-install-db"), argumanlar()
                                                      << QStringLiteral("--skip-test-db")
                                                      << QStringLiteral("--auth-root-authentication-method=normal"));
    // A run that takes longer than two minutes counts as a failure, as does any nonzero exit code.
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

bool OzelSunucu::baslat()
{
    // Only /usr/sbin is searched because a path list is given; if nothing is found the program is
    // empty and waitForStarted() below fails.
    m_sunucu.setProgram(QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")}));
    m_sunucu.setArguments(argumanlar());
    // Both outputs are discarded; the server's own messages go to err.log through log-error, where
    // hataKaydi() reads them.
    m_sunucu.setStandardOutputFile(QProcess::nullDevice());
    m_sunucu.setStandardErrorFile(QProcess::nullDevice());
    // A test that dies does not leave its server behind.
    m_sunucu.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_sunucu.start();
    if (!m_sunucu.waitForStarted())
        return false;
    // Up to 300 attempts 100 ms apart, so about 30 seconds plus the time each attempt takes; each
    // DbError means the server does not take connections yet.
    for (int i = 0; i < 300; ++i) {
        try {
            // An empty database name connects to the server without choosing a database, which
            // works before any database exists.
            Database::open(parametreler({}), QStringLiteral("ozel-sunucu-deneme"));
            Database::close(QStringLiteral("ozel-sunucu-deneme"));
            return true;
        } catch (const DbError &) {
            QTest::qWait(100);
        }
    }
    return false;
}

void OzelSunucu::durdur()
{
    // Returns at once if the server never started or has already stopped, so the destructor may
    // call it after a failed baslat() or an earlier durdur().
    if (m_sunucu.state() == QProcess::NotRunning)
        return;
    coz(); // a frozen server would not end
    ::kill(pid_t(m_sunucu.processId()), SIGTERM);
    m_sunucu.waitForFinished(60000);
}

void OzelSunucu::dondur()
{
    if (m_sunucu.state() != QProcess::NotRunning)
        ::kill(pid_t(m_sunucu.processId()), SIGSTOP);
}

void OzelSunucu::coz()
{
    if (m_sunucu.state() != QProcess::NotRunning)
        ::kill(pid_t(m_sunucu.processId()), SIGCONT);
}

// Only server, port and database are set; the login values stay at their defaults, which the
// server accepts because grant tables are skipped.
ConnectionParams OzelSunucu::parametreler(const QString &veritabani) const
{
    ConnectionParams p;
    p.server = QStringLiteral("127.0.0.1");
    p.port = m_port;
    p.database = veritabani;
    return p;
}

QStringList OzelSunucu::argumanlar() const
{
    // MariaDB programs accept --defaults-file only as their first option, so it leads the list.
    QStringList a{QStringLiteral("--defaults-file=%1").arg(m_dir.filePath(QStringLiteral("my.cnf")))};
    // mariadbd refuses to run as root unless it is told the user explicitly.
    if (::getuid() == 0)
        a << QStringLiteral("--user=root");
    return a;
}

void OzelSunucu::veritabaniOlustur(const QString &veritabani)
{
    // The inner block ends the session before Database::close() releases the named connection.
    const QString ad = QStringLiteral("ozelsunucu-kurulum");
    {
        SqlSession kurulum(Database::open(parametreler({}), ad));
        kurulum.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci")
                         .arg(sql::identifier(veritabani)));
    }
    Database::close(ad);
}
