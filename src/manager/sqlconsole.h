#pragma once

#include "connectionparams.h"
#include "socketwatchdog.h"
#include "wakeup.h"
#include "worker.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class SqlConsole;
class SqlConsoleWorker;

// The rows of the console's last query, read from the server as the view asks for
// them (canFetchMore/fetchMore), so a result of millions of rows shows its first rows
// at once and holds only what has been read. Values are kept as the text the server
// sends; NULL is empty.
class SqlResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SqlResultModel(SqlConsole *console);

    QStringList columns() const { return m_columns; }
    // The headers, one per column (the column names until set).
    void setCaptions(const QStringList &captions);

    // While set, fetchMore reads every remaining row before it returns, for readers
    // that need the whole result at once (exports).
    void setWaitForRows(bool wait) { m_waitForRows = wait; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    friend class SqlConsole;
    void reset(const QStringList &columns);
    void append(QList<QStringList> rows);

    SqlConsole *m_console;
    QStringList m_columns;
    QStringList m_captions;
    QList<QStringList> m_rows;
    bool m_waitForRows = false;
};

// The SQL console's statement runner. Statements run on a thread of its own over a
// connection of its own (opened and closed by that thread), so the window answers
// while the server works; stop() ends a running statement on the server with KILL
// QUERY sent over yet another connection. A query's rows are read as they are asked
// for and handed over in batches; its result stays open on the server meanwhile, so
// the next run, endResult() or stop() ends it.
//
// The connection waits as long as a statement takes, so a frozen server would hold the
// worker in its read: the console's end cuts the connection under the worker once a
// stop would have reached a live server, and a reader of every row gives up when rows
// stop coming.
class SqlConsole : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        None,    // nothing has run yet
        Rows,    // a query: its columns and first rows are in model()
        Changed, // a statement: changed() rows
        Failed,  // lastError() tells why; the previous result stays
        Stopped, // ended by stop()
    };
    Q_ENUM(Outcome)
    static constexpr int kBatch = 500; // rows read at a time
    // How long a stop tries to reach the server, and the console's end waits for a
    // running statement to end, before it cuts the connection.
    static constexpr int kReachSeconds = 3;
    // How long fetchAll() waits for the server's next rows.
    static constexpr int kRowWaitSeconds = 10;

    explicit SqlConsole(const ConnectionParams &params, QObject *parent = nullptr);
    ~SqlConsole() override;

    // Sends the text as it is; nothing while a statement runs.
    void run(const QString &sql);
    // Ends the running statement on the server (stopFailed follows when the server
    // cannot be told), or an open result's listing.
    void stop();
    // Ends the open result's listing; the rows read so far stay.
    void endResult();

    bool isRunning() const { return m_running; }
    // More rows of the open result are to be read.
    bool moreRows() const { return m_more; }
    // The last result's listing was ended before its last row (stop(), endResult()).
    bool listingEnded() const { return m_listingEnded; }
    Outcome outcome() const { return m_outcome; }
    qint64 changed() const { return m_changed; }
    // The server's error text for the console's last failed statement, or for a
    // listing that broke off; empty after a success.
    QString lastError() const { return m_lastError; }
    SqlResultModel *model() const { return m_model; }

    // Asks for the next batch (rowsAdded follows).
    void fetchMore();
    // Reads every remaining row before it returns; throws DbError when the server sends
    // none for kRowWaitSeconds (the rows read stay, and reading goes on).
    void fetchAll();

    // The headers of a result: the captions typed (separated by commas or line
    // breaks, each as typed), the column names for columns without one; captions
    // beyond the columns are ignored.
    static QStringList captions(const QString &typed, const QStringList &columns);

Q_SIGNALS:
    void columnsChanged(); // a query's result begins (the model was reset)
    void rowsAdded();
    void finished(); // the run ended: outcome() tells how
    // stop() did not reach the server, for `error`; the statement goes on.
    void stopFailed(const QString &error);

private:
    friend class SqlConsoleWorker;
    // What the worker hands over, in the order it happened.
    struct Event
    {
        enum Kind { Columns, Rows, Done, StopFailed };
        explicit Event(Kind k)
            : kind(k)
        {}
        Kind kind;
        QStringList columns;
        QList<QStringList> rows;
        bool atEnd = false;
        Outcome outcome = Outcome::None;
        qint64 changed = 0;
        QString error;
        quint64 serial = 0; // StopFailed: the run
    };
    // What the window asks of the worker, in order.
    struct Command
    {
        enum Kind { Run, Fetch, EndResult, Quit } kind;
        quint64 serial = 0;
        QString sql = {};
        int count = 0;
    };
    void send(Command command);
    void work();            // the worker's thread
    void post(Event event); // on the worker's thread
    void drain();
    void killRunning(quint64 serial);

    ConnectionParams m_params;
    SqlResultModel *m_model;
    bool m_running = false;
    bool m_more = false;
    bool m_fetchPending = false;
    bool m_listingEnded = false;
    Outcome m_outcome = Outcome::None;
    qint64 m_changed = 0;
    QString m_lastError;
    quint64 m_serial = 0;

    // Shared with the worker's thread: commands and events under one lock, the UI
    // thread woken for events.
    std::mutex m_mutex;
    std::condition_variable m_commandArrived;
    std::condition_variable m_eventArrived;
    std::deque<Command> m_commands;
    std::deque<Event> m_events;
    Wakeup m_wakeup;
    std::unique_ptr<QSocketNotifier> m_watch;
    std::atomic<quint64> m_runningSerial{0}; // the run on the server now, 0 none
    std::atomic<quint64> m_stopSerial{0};    // the run stop() was asked for
    std::atomic<qulonglong> m_serverThread{0};
    ConnectionSocket m_socket; // the worker's connection's, while it is open

    Worker m_stopper; // the KILL, on a thread of its own, as the server may be slow to answer
    Worker m_thread;  // last: joined before the members it uses go
};
