#include "sqlconsole.h"

#include "database.h"
#include "dberror.h"
#include "socketwatchdog.h"
#include "sqlsession.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QThread>

#include <mysql.h>
#include <mysqld_error.h>

#include <utility>

namespace {

// Named connections of one process must differ.
QString connectionName(const char *what)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("sqlkonsol-%1-%2").arg(QLatin1String(what)).arg(counter++);
}

// Ends the statement that the server runs for `serverThread`, over a short-lived
// connection of the calling thread. Returns why the server could not be told; a
// statement that has already finished leaves nothing to do and no reason.
QString killQuery(ConnectionParams params, qulonglong serverThread)
{
    // A frozen server accepts the connection and never answers.
    params.connectTimeout = SqlConsole::kReachSeconds;
    params.ioTimeout = SqlConsole::kReachSeconds;
    const QString name = connectionName("durdur");
    QString error;
    try {
        SqlSession(Database::open(params, name)).exec(QStringLiteral("KILL QUERY %1").arg(serverThread));
    } catch (const DbError &e) {
        if (e.number() != ER_NO_SUCH_THREAD)
            error = e.text();
    }
    Database::close(name);
    return error;
}

} // namespace

// The console's connection and open result; lives and runs on the console's thread.
class SqlConsoleWorker
{
public:
    SqlConsoleWorker(SqlConsole &console, const ConnectionParams &params)
        : m_console(console)
        , m_params(params)
        , m_name(connectionName("isci"))
    {}

    void run(quint64 serial, const QString &sql);
    void fetch(int count);
    void endResult();
    void close();

private:
    using Event = SqlConsole::Event;
    using Outcome = SqlConsole::Outcome;

    bool connect(QString *error);
    void finishResult();
    void fail(quint64 serial, const QString &error);

    SqlConsole &m_console;
    ConnectionParams m_params;
    QString m_name;
    QSqlDatabase m_db;
    MYSQL *m_mysql = nullptr;
    MYSQL_RES *m_result = nullptr;
    int m_fields = 0;
};

bool SqlConsoleWorker::connect(QString *error)
{
    if (m_mysql)
        return true;
    try {
        m_db = Database::open(m_params, m_name);
    } catch (const DbError &e) {
        *error = e.text();
        return false;
    }
    const QVariant handle = m_db.driver()->handle();
    Q_ASSERT(qstrcmp(handle.typeName(), "MYSQL*") == 0 || qstrcmp(handle.typeName(), "st_mysql*") == 0);
    m_mysql = *static_cast<MYSQL *const *>(handle.constData());
    m_console.m_serverThread = mysql_thread_id(m_mysql);
    m_console.m_socket.set(ConnectionSocket::of(m_db));
    // The server stops sending a result that the client has not read for this long;
    // an open result waits for the user's scrolling instead.
    if (mysql_query(m_mysql, "SET SESSION net_write_timeout = 86400") != 0) {
        *error = QString::fromUtf8(mysql_error(m_mysql));
        close();
        return false;
    }
    return true;
}

void SqlConsoleWorker::close()
{
    endResult();
    // Before the socket is closed, as its number may then be given to another file.
    m_console.m_socket.clear();
    m_mysql = nullptr;
    m_db = QSqlDatabase();
    Database::close(m_name);
}

void SqlConsoleWorker::fail(quint64 serial, const QString &error)
{
    Event e(Event::Done);
    const bool stopped = m_console.m_stopSerial == serial;
    e.outcome = stopped ? Outcome::Stopped : Outcome::Failed;
    e.error = error;
    m_console.post(std::move(e));
}

void SqlConsoleWorker::run(quint64 serial, const QString &sql)
{
    endResult();
    QString error;
    if (!connect(&error)) {
        fail(serial, error);
        return;
    }
    m_console.m_runningSerial = serial;
    const QByteArray text = sql.toUtf8();
    const bool failed = mysql_real_query(m_mysql, text.constData(), text.size()) != 0;
    m_console.m_runningSerial = 0;
    if (failed) {
        const unsigned number = mysql_errno(m_mysql);
        error = QString::fromUtf8(mysql_error(m_mysql));
        if (number >= 2000 && number < 3000)
            close(); // the link is gone: the next run connects again
        fail(serial, error);
        return;
    }
    m_fields = int(mysql_field_count(m_mysql));
    if (m_fields == 0) {
        // A statement that ended on its own has taken effect, stopped or not.
        Event e(Event::Done);
        e.outcome = Outcome::Changed;
        e.changed = qint64(mysql_affected_rows(m_mysql));
        finishResult();
        m_console.post(std::move(e));
        return;
    }
    m_result = mysql_use_result(m_mysql);
    if (m_result && m_console.m_stopSerial == serial) {
        // Stopped as it was ending (a stopped sleep() gives a row, not an error).
        endResult();
        fail(serial, QString());
        return;
    }
    if (!m_result) {
        fail(serial, QString::fromUtf8(mysql_error(m_mysql)));
        return;
    }
    Event columns(Event::Columns);
    const MYSQL_FIELD *fields = mysql_fetch_fields(m_result);
    for (int i = 0; i < m_fields; ++i)
        columns.columns << QString::fromUtf8(fields[i].name, int(fields[i].name_length));
    m_console.post(std::move(columns));
    fetch(SqlConsole::kBatch);
    Event done(Event::Done);
    done.outcome = Outcome::Rows;
    m_console.post(std::move(done));
}

void SqlConsoleWorker::fetch(int count)
{
    Event e(Event::Rows);
    while (m_result && (count < 0 || e.rows.size() < count)) {
        const MYSQL_ROW row = mysql_fetch_row(m_result);
        if (!row) {
            if (mysql_errno(m_mysql))
                e.error = QString::fromUtf8(mysql_error(m_mysql));
            finishResult();
            break;
        }
        const unsigned long *lengths = mysql_fetch_lengths(m_result);
        QStringList values;
        values.reserve(m_fields);
        for (int i = 0; i < m_fields; ++i)
            values << (row[i] ? QString::fromUtf8(row[i], qsizetype(lengths[i])) : QString());
        e.rows << values;
        // A reader of every row sees them come, and so tells a slow server from a
        // frozen one.
        if (count < 0 && e.rows.size() == SqlConsole::kBatch)
            m_console.post(std::exchange(e, Event(Event::Rows)));
    }
    e.atEnd = !m_result;
    m_console.post(std::move(e));
}

void SqlConsoleWorker::endResult()
{
    if (!m_result)
        return;
    // Freeing a result that is still being sent reads the rest of it: the server is
    // told to stop sending first.
    killQuery(m_params, mysql_thread_id(m_mysql));
    finishResult();
}

void SqlConsoleWorker::finishResult()
{
    if (m_result)
        mysql_free_result(m_result);
    m_result = nullptr;
    // A text of several statements leaves further results; they go unread.
    while (m_mysql && mysql_more_results(m_mysql) && mysql_next_result(m_mysql) == 0) {
        if (MYSQL_RES *more = mysql_use_result(m_mysql))
            mysql_free_result(more);
    }
}

SqlConsole::SqlConsole(const ConnectionParams &params, QObject *parent)
    : QObject(parent)
    , m_params(params)
    , m_model(new SqlResultModel(this))
{
    m_watch = m_wakeup.watch([this] { drain(); });
    m_thread.start([this] { work(); });
}

SqlConsole::~SqlConsole()
{
    if (m_running)
        killRunning(m_serial);
    send({Command::Quit});
    {
        // A live server has ended the statement by now; a frozen one holds the
        // worker's read until its connection is cut under it.
        SocketWatchdog watchdog(m_socket, std::chrono::seconds(kReachSeconds));
        m_thread.join();
    }
    m_stopper.join();
    m_watch.reset();
}

void SqlConsole::send(Command command)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    m_commandArrived.notify_one();
}

void SqlConsole::work()
{
    SqlConsoleWorker worker(*this, m_params);
    for (;;) {
        Command c{Command::Quit};
        {
            std::unique_lock lock(m_mutex);
            m_commandArrived.wait(lock, [this] { return !m_commands.empty(); });
            c = std::move(m_commands.front());
            m_commands.pop_front();
        }
        switch (c.kind) {
        case Command::Run:
            worker.run(c.serial, c.sql);
            break;
        case Command::Fetch:
            worker.fetch(c.count);
            break;
        case Command::EndResult:
            worker.endResult();
            break;
        case Command::Quit:
            worker.close();
            return;
        }
    }
}

void SqlConsole::run(const QString &sql)
{
    if (m_running)
        return;
    m_running = true;
    m_more = false;
    m_listingEnded = false;
    m_fetchPending = false;
    m_lastError.clear();
    send({Command::Run, ++m_serial, sql});
}

void SqlConsole::stop()
{
    if (m_running)
        killRunning(m_serial);
    else if (m_more)
        endResult();
}

void SqlConsole::killRunning(quint64 serial)
{
    m_stopSerial = serial;
    if (!m_stopper.finished())
        return; // a KILL is on its way
    m_stopper.join();
    m_stopper.start([this, serial] {
        // Only the statement of this run: one that ended meanwhile is left alone.
        for (int i = 0; i < 100 && m_runningSerial != serial; ++i) {
            if (m_stopSerial != serial)
                return;
            QThread::msleep(10); // the worker may not have sent it yet
        }
        if (m_runningSerial != serial)
            return;
        Event e(Event::StopFailed);
        e.error = killQuery(m_params, m_serverThread);
        e.serial = serial;
        if (!e.error.isEmpty())
            post(std::move(e));
    });
}

void SqlConsole::endResult()
{
    if (!m_more)
        return;
    m_more = false;
    m_listingEnded = true;
    send({Command::EndResult});
}

void SqlConsole::fetchMore()
{
    if (!m_more || m_fetchPending || m_running)
        return;
    m_fetchPending = true;
    send({Command::Fetch, 0, {}, kBatch});
}

void SqlConsole::fetchAll()
{
    drain();
    if (!m_more || m_running)
        return;
    m_fetchPending = true;
    send({Command::Fetch, 0, {}, -1});
    // The window waits with this reader: a server that sends nothing is not waited on
    // for good.
    while (m_more) {
        bool arrived = false;
        {
            std::unique_lock lock(m_mutex);
            arrived = m_eventArrived.wait_for(lock, std::chrono::seconds(kRowWaitSeconds),
                                              [this] { return !m_events.empty(); });
        }
        if (!arrived)
            throw DbError(0, QStringLiteral("Sunucu %1 saniyedir kayıt göndermiyor; kalan kayıtlar okunamadı.")
                                 .arg(kRowWaitSeconds));
        drain();
    }
}

void SqlConsole::post(Event event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    m_eventArrived.notify_all();
    m_wakeup.signal();
}

void SqlConsole::drain()
{
    std::deque<Event> events;
    {
        std::lock_guard lock(m_mutex);
        events.swap(m_events);
    }
    for (Event &e : events) {
        switch (e.kind) {
        case Event::Columns:
            m_model->reset(e.columns);
            m_more = true;
            Q_EMIT columnsChanged();
            break;
        case Event::Rows:
            m_fetchPending = false;
            if (e.atEnd)
                m_more = false;
            if (!e.error.isEmpty())
                m_lastError = e.error;
            m_model->append(std::move(e.rows));
            Q_EMIT rowsAdded();
            break;
        case Event::Done:
            m_running = false;
            m_outcome = e.outcome;
            m_changed = e.changed;
            m_lastError = e.error;
            Q_EMIT finished();
            break;
        case Event::StopFailed:
            if (m_running && e.serial == m_serial)
                Q_EMIT stopFailed(e.error);
            break;
        }
    }
}

QStringList SqlConsole::captions(const QString &typed, const QStringList &columns)
{
    QStringList out;
    const QString text = typed.trimmed();
    if (!text.isEmpty())
        out = text.split(QRegularExpression(QStringLiteral(",|\\r\\n|\\r|\\n")));
    while (out.size() < columns.size())
        out << columns.at(out.size());
    return out.mid(0, columns.size());
}

SqlResultModel::SqlResultModel(SqlConsole *console)
    : QAbstractTableModel(console)
    , m_console(console)
{}

void SqlResultModel::reset(const QStringList &columns)
{
    beginResetModel();
    m_columns = columns;
    m_captions = columns;
    m_rows.clear();
    endResetModel();
}

void SqlResultModel::append(QList<QStringList> rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(std::move(rows));
    endInsertRows();
}

void SqlResultModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int SqlResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SqlResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SqlResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).value(index.column());
}

QVariant SqlResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_captions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SqlResultModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_console->moreRows();
}

void SqlResultModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    if (m_waitForRows)
        m_console->fetchAll();
    else
        m_console->fetchMore();
}
