/*
 * Exercises SqlConsole, which runs one statement at a time away from the calling thread and
 * reports through its finished, rowsAdded and stopFailed signals, and the statement list kept by
 * SqlHistory. init() gives every test the same two grup rows in a cleared TestDatabase. runAndWait
 * ties run() to finished, so outcome, changed, lastError and the model are read only after a run
 * has ended. The model holds a listing in batches of kBatch rows and gets more through fetchMore.
 * The frozen-server test uses its own OzelSunucu, paused with dondur and resumed with coz.
 */
#include "dberror.h"
#include "ozelsunucu.h"
#include "sqlconsole.h"
#include "sqlhistory.h"
#include "testdatabase.h"
#include "thaw.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>

// The SQL console's runner on its own thread and connection, against a database of
// its own: the kinds of statements, the captions, stopping, a result read as it is
// shown, and the history of statements.
class TestSqlConsole : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void statements_data();
    void statements();
    void failureKeepsThePreviousResult();
    void captions_data();
    void captions();
    void stopEndsASleepOnTheServer();
    void manyRowsAreReadAsShown();
    void nextRunEndsAnOpenResult();
    void waitingReaderGetsEveryRow();
    void lostServerConnectionIsOpenedAgain();
    void frozenServerHoldsNothing();
    void history();

private:
    // Runs and waits for the end of the run.
    void runAndWait(SqlConsole &console, const QString &sql);
    static qint64 residentKiB();

    TestDatabase m_db;
};

void TestSqlConsole::init()
{
    // QtTest calls init() before each test function, so every test starts from rows 1 and 2
    // whatever the previous one changed.
    m_db.clear();
    m_db.session().exec(QStringLiteral("insert into grup (id, aciklama) values (1, 'Üretim'), (2, 'İdari')"));
}

void TestSqlConsole::runAndWait(SqlConsole &console, const QString &sql)
{
    QSignalSpy finished(&console, &SqlConsole::finished);
    console.run(sql);
    // Checking isRunning right after run() shows that run() returns at once while the statement
    // goes on elsewhere; the wait allows 20 s for it to end.
    QVERIFY(console.isRunning());
    QVERIFY(finished.wait(20000));
    QVERIFY(!console.isRunning());
}

// Reads the resident set size in KiB from Linux's /proc/self/status. It returns 0 when the file
// cannot be read or lacks the line, so two such readings give a growth of 0.
qint64 TestSqlConsole::residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

void TestSqlConsole::statements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<SqlConsole::Outcome>("outcome");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("changed");
    QTest::addColumn<QString>("error");

    using O = SqlConsole::Outcome;
    // rows counts the model's rows and changed is the affected-row count; Rows outcomes report 0
    // changed, and Changed or Failed outcomes leave no columns or rows.
    QTest::newRow("query after leading spaces")
        << "  select * from grup order by id" << O::Rows << QStringList{"id", "aciklama"} << 2 << 0LL << "";
    // MySQL and MariaDB name the single column of show tables "Tables_in_" plus the database name;
    // the expected row count is read from the test database when the data is built.
    QTest::newRow("show tables") << "show tables" << O::Rows << QStringList{QStringLiteral("Tables_in_") + m_db.name()}
                                 << m_db.session().select(QStringLiteral("show tables")).size() << 0LL << "";
    QTest::newRow("query over lines") << "select id\nfrom grup\nwhere id = 2" << O::Rows << QStringList{"id"} << 1
                                      << 0LL << "";
    // The server counts only rows whose value really changes, so assigning a column to itself
    // gives 0 changed.
    QTest::newRow("update changing nothing")
        << "update grup set aciklama=aciklama" << O::Changed << QStringList{} << 0 << 0LL << "";
    QTest::newRow("update changing two rows")
        << "update grup set aciklama=concat(aciklama, '!')" << O::Changed << QStringList{} << 0 << 2LL << "";
    QTest::newRow("syntax error") << "selec * from grup" << O::Failed << QStringList{} << 0 << 0LL
                                  << "You have an error in your SQL syntax";
    QTest::newRow("no such table") << "select * from yok" << O::Failed << QStringList{} << 0 << 0LL << "doesn't exist";
}

void TestSqlConsole::statements()
{
    QFETCH(QString, sql);
    QFETCH(SqlConsole::Outcome, outcome);
    QFETCH(QStringList, columns);
    QFETCH(int, rows);
    QFETCH(qint64, changed);
    QFETCH(QString, error);

    SqlConsole console(m_db.params());
    runAndWait(console, sql);
    QCOMPARE(console.outcome(), outcome);
    QCOMPARE(console.model()->columns(), columns);
    QCOMPARE(console.model()->rowCount(), rows);
    QCOMPARE(console.changed(), changed);
    // An empty expected error requires an empty lastError; otherwise the expected text need only
    // appear somewhere in the server's message.
    QVERIFY2(error.isEmpty() ? console.lastError().isEmpty() : console.lastError().contains(error),
             qPrintable(console.lastError()));
    // Every result in these rows fits in the first batch, so nothing is left to fetch.
    QVERIFY(!console.moreRows());
    // Counting descriptions that end in '!' checks changed against the table itself: 2 after
    // concat, 0 after the self-assignment.
    if (outcome == SqlConsole::Outcome::Changed)
        QCOMPARE(
            m_db.session().select(QStringLiteral("select count(*) from grup where aciklama like '%!'")).value(0, 0),
            changed);
}

void TestSqlConsole::failureKeepsThePreviousResult()
{
    SqlConsole console(m_db.params());
    runAndWait(console, QStringLiteral("select aciklama from grup order by id"));
    runAndWait(console, QStringLiteral("select * from"));
    QCOMPARE(console.outcome(), SqlConsole::Outcome::Failed);
    QCOMPARE(console.model()->rowCount(), 2);
    QCOMPARE(console.model()->index(1, 0).data().toString(), QStringLiteral("İdari"));
    // A success clears the error.
    runAndWait(console, QStringLiteral("update grup set aciklama=aciklama"));
    QCOMPARE(console.lastError(), QString());
    // An update's outcome does not replace the model either, so the two rows from the earlier
    // select are still there.
    QCOMPARE(console.model()->rowCount(), 2);
}

void TestSqlConsole::captions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // Typed captions split on commas or line ends and replace column names in order. Extra ones
    // are dropped, missing ones fall back to the column name, and blank text keeps all names.
    // Spaces stay as typed, so "No, Ad" gives " Ad", and "\r\n" or a trailing "\n" leaves no empty
    // caption.
    QTest::newRow("three for two") << "No,Ad,Fazla" << QStringList{"No", "Ad"};
    QTest::newRow("one for two") << "No" << QStringList{"No", "aciklama"};
    QTest::newRow("none") << "" << QStringList{"id", "aciklama"};
    QTest::newRow("blank") << "  \n " << QStringList{"id", "aciklama"};
    QTest::newRow("one a line") << "No\r\nAd\n" << QStringList{"No", "Ad"};
    QTest::newRow("as typed") << "No, Ad" << QStringList{"No", " Ad"};
}

void TestSqlConsole::captions()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    const QStringList columns{QStringLiteral("id"), QStringLiteral("aciklama")};
    QCOMPARE(SqlConsole::captions(typed, columns), expected);

    SqlConsole console(m_db.params());
    runAndWait(console, QStringLiteral("select id, aciklama from grup"));
    // The same captions applied to a real result must come back as the model's horizontal header
    // data.
    console.model()->setCaptions(SqlConsole::captions(typed, console.model()->columns()));
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(console.model()->headerData(c, Qt::Horizontal).toString(), expected.at(c));
}

void TestSqlConsole::stopEndsASleepOnTheServer()
{
    SqlConsole console(m_db.params());
    runAndWait(console, QStringLiteral("select aciklama from grup"));

    // The thread that runs the console goes on with its events meanwhile.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(20);
    QSignalSpy finished(&console, &SqlConsole::finished);
    QElapsedTimer clock;
    clock.start();
    console.run(QStringLiteral("select sleep(10)"));
    QTest::qWait(300);
    QVERIFY(console.isRunning());
    // At a 20 ms interval, 300 ms would give about 15 ticks; requiring 5 leaves room for a busy
    // machine while still showing that the test's event loop was not blocked.
    QVERIFY(ticks >= 5);
    const qint64 stoppedAt = clock.elapsed();
    console.stop();
    QVERIFY(finished.wait(9000));
    const qint64 elapsed = clock.elapsed();
    // The limit lies below the 10 s of the sleep, so finished has to come from stop().
    QVERIFY2(elapsed < 9000, qPrintable(QString::number(elapsed))); // not the sleep's own end
    // How long the stop takes is only logged, not asserted.
    qInfo("stopped after %lld ms", elapsed - stoppedAt);
    QCOMPARE(console.outcome(), SqlConsole::Outcome::Stopped);
    QCOMPARE(console.model()->rowCount(), 2); // the previous result stays

    // The connection goes on serving the next statement.
    runAndWait(console, QStringLiteral("select 7"));
    QCOMPARE(console.outcome(), SqlConsole::Outcome::Rows);
    QCOMPARE(console.model()->index(0, 0).data().toString(), QStringLiteral("7"));
}

void TestSqlConsole::manyRowsAreReadAsShown()
{
    SqlConsole console(m_db.params());
    const qint64 before = residentKiB();
    // seq_1_to_2000000 is a MariaDB sequence-engine table. run() ends once the first kBatch rows
    // are in, and the rest wait on the server.
    runAndWait(console, QStringLiteral("select seq, repeat('x', 100) from seq_1_to_2000000"));
    QCOMPARE(console.outcome(), SqlConsole::Outcome::Rows);
    QCOMPARE(console.model()->rowCount(), SqlConsole::kBatch);
    QVERIFY(console.moreRows());
    QVERIFY(console.model()->canFetchMore({}));

    QSignalSpy added(&console, &SqlConsole::rowsAdded);
    // fetchMore asks for the next batch without waiting; its rows arrive later with rowsAdded.
    console.model()->fetchMore({});
    QVERIFY(added.wait());
    QCOMPARE(console.model()->rowCount(), 2 * SqlConsole::kBatch);
    // Sequence values start at 1, so row 2·kBatch − 1 holds the value 2·kBatch.
    QCOMPARE(console.model()->index(2 * SqlConsole::kBatch - 1, 0).data().toString(),
             QString::number(2 * SqlConsole::kBatch));
    // Two million rows of this width held whole would take hundreds of megabytes.
    const qint64 grown = residentKiB() - before;
    // The growth must stay below 40 MiB.
    QVERIFY2(grown < 40 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));

    // Stopping the listing keeps what was read.
    console.stop();
    QVERIFY(!console.moreRows());
    QVERIFY(!console.model()->canFetchMore({}));
    QCOMPARE(console.model()->rowCount(), 2 * SqlConsole::kBatch);
    QCOMPARE(console.lastError(), QString());
    runAndWait(console, QStringLiteral("select 1"));
    // The next run replaces the stopped listing with its one row.
    QCOMPARE(console.model()->rowCount(), 1);
}

void TestSqlConsole::nextRunEndsAnOpenResult()
{
    SqlConsole console(m_db.params());
    runAndWait(console, QStringLiteral("select seq from seq_1_to_2000000"));
    QVERIFY(console.moreRows());
    // Starting a new run closes the open listing, so moreRows turns false. Because a Changed
    // outcome keeps the model, the first kBatch rows stay.
    runAndWait(console, QStringLiteral("update grup set aciklama='X' where id=1"));
    QCOMPARE(console.outcome(), SqlConsole::Outcome::Changed);
    QCOMPARE(console.changed(), 1);
    QVERIFY(!console.moreRows());
    QCOMPARE(console.model()->rowCount(), SqlConsole::kBatch);
}

void TestSqlConsole::waitingReaderGetsEveryRow()
{
    SqlConsole console(m_db.params());
    runAndWait(console, QStringLiteral("select seq from seq_1_to_1234"));
    console.model()->fetchMore({}); // a view's request still on its way
    // With waiting turned on, fetchMore returns only after its rows are in. Together with the
    // request already sent, the loop must end with all 1234 rows, each value one more than its row
    // index.
    console.model()->setWaitForRows(true);
    while (console.model()->canFetchMore({}))
        console.model()->fetchMore({});
    QCOMPARE(console.model()->rowCount(), 1234);
    for (int r : {0, 499, 500, 1233})
        QCOMPARE(console.model()->index(r, 0).data().toString(), QString::number(r + 1));
}

void TestSqlConsole::lostServerConnectionIsOpenedAgain()
{
    SqlConsole console(m_db.params());
    runAndWait(console, QStringLiteral("select connection_id()"));
    const QString id = console.model()->index(0, 0).data().toString();
    // Killing the console's connection from another session makes the next run fail with an error;
    // the run after that opens a new connection, whose id differs.
    m_db.session().exec(QStringLiteral("KILL CONNECTION ") + id);
    runAndWait(console, QStringLiteral("select connection_id()"));
    QCOMPARE(console.outcome(), SqlConsole::Outcome::Failed);
    QVERIFY(!console.lastError().isEmpty());
    runAndWait(console, QStringLiteral("select connection_id()"));
    QCOMPARE(console.outcome(), SqlConsole::Outcome::Rows);
    QVERIFY(console.model()->index(0, 0).data().toString() != id);
}

void TestSqlConsole::frozenServerHoldsNothing()
{
    OzelSunucu server;
    QVERIFY(server.kur());
    QVERIFY2(server.baslat(), qPrintable(server.hataKaydi()));
    server.veritabaniOlustur(QStringLiteral("konsol"));
    const ConnectionParams params = server.parametreler(QStringLiteral("konsol"));
    QElapsedTimer clock;

    // A statement running when the server freezes: the stop says that it did not get
    // through, and the console goes without waiting for the server.
    {
        Thaw thaw(server.pid(), std::chrono::seconds(20));
        auto console = std::make_unique<SqlConsole>(params);
        runAndWait(*console, QStringLiteral("select 1"));
        QSignalSpy stopFailed(console.get(), &SqlConsole::stopFailed);
        console->run(QStringLiteral("select sleep(30)"));
        QTest::qWait(300);
        server.dondur();
        clock.start();
        console->stop();
        // stopFailed must come within 15 s. Its first argument is the reason text, and the
        // statement still counts as running.
        QVERIFY(stopFailed.wait(15000));
        qInfo("stop gave up after %lld ms", clock.elapsed());
        QVERIFY2(!stopFailed.first().first().toString().isEmpty(), "no reason");
        QVERIFY(console->isRunning());
        clock.restart();
        console.reset();
        qInfo("console gone after %lld ms", clock.elapsed());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }
    server.coz();

    // A reader that needs every row of a listing gives up with an error once the
    // server sends nothing; the listing ended meanwhile (the window closed) does not
    // hold the console either.
    {
        Thaw thaw(server.pid(), std::chrono::seconds(40));
        auto console = std::make_unique<SqlConsole>(params);
        // The listing leaves most of its two million rows on the server, so the reader below must
        // wait on the frozen server.
        runAndWait(*console, QStringLiteral("select seq from seq_1_to_2000000"));
        QVERIFY(console->moreRows());
        server.dondur();
        console->model()->setWaitForRows(true);
        clock.restart();
        try {
            console->model()->fetchMore({});
            // Reached only if fetchMore returns normally; the test expects a DbError thrown within
            // 30 s.
            QFAIL("no error");
        } catch (const DbError &e) {
            qInfo("reader gave up after %lld ms: %s", clock.elapsed(), qPrintable(e.text()));
        }
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        // Waiting is turned off and the listing ended before destruction, as a closed window would
        // do.
        console->model()->setWaitForRows(false);
        console->endResult();
        clock.restart();
        console.reset();
        qInfo("console gone after %lld ms", clock.elapsed());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }
    server.coz();
}

// Entries are written to a file by one SqlHistory and read back by a second one on the same file.
// With 55 statements, a repeat and a multi-line one, the assertions place "select 7" through
// "select 55" at indices 0 to 48. That means kLimit is 50 and the repeated newest entry was not
// stored again.
void TestSqlConsole::history()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gecmis.json"));
    {
        SqlHistory h(file);
        // In an empty history, older returns the text it is given.
        QCOMPARE(h.older(QStringLiteral("yazılan")), QStringLiteral("yazılan"));
        for (int i = 1; i <= 55; ++i)
            h.add(QStringLiteral("select %1").arg(i));
        h.add(QStringLiteral("select 55")); // a repeat of the newest
        h.add(QStringLiteral("select 'a\nb'"));
    }
    SqlHistory h(file);
    QCOMPARE(h.entries().size(), SqlHistory::kLimit);
    QCOMPARE(h.entries().first(), QStringLiteral("select 7"));
    QCOMPARE(h.entries().at(48), QStringLiteral("select 55"));

    // The first step back returns the newest entry and keeps "taslak" as the draft; stepping
    // forward past the newest gives the draft back, and a further newer at the bottom returns its
    // argument unchanged.
    QCOMPARE(h.older(QStringLiteral("taslak")), QStringLiteral("select 'a\nb'"));
    QCOMPARE(h.older({}), QStringLiteral("select 55"));
    QCOMPARE(h.newer({}), QStringLiteral("select 'a\nb'"));
    QCOMPARE(h.newer({}), QStringLiteral("taslak"));
    QCOMPARE(h.newer(QStringLiteral("taslak")), QStringLiteral("taslak"));
    for (int i = 0; i < 60; ++i)
        h.older({});
    // After more steps back than there are entries, older returns the text it is given. Adding an
    // entry sends the next step back to that newest entry.
    QCOMPARE(h.older(QStringLiteral("x")), QStringLiteral("x"));
    h.add(QStringLiteral("select 99"));
    QCOMPARE(h.older(QStringLiteral("yeni")), QStringLiteral("select 99"));
}

QTEST_GUILESS_MAIN(TestSqlConsole)
#include "tst_sqlconsole.moc"
