#include "database.h"
#include "dberror.h"
#include "socketwatchdog.h"
#include "sqlsession.h"
#include "testdatabase.h"

#include <QElapsedTimer>
#include <QtTest>

// A statement bounded by the watchdog on a live server: one that answers in time leaves
// its connection as it was, one that outlasts the bound fails as on a lost connection,
// at the bound and not when the server answers.
class TestSocketWatchdog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void boundedStatement_data();
    void boundedStatement();

private:
    TestDatabase m_db{false};
};

void TestSocketWatchdog::boundedStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("cut");
    QTest::newRow("answers in time") << "select sleep(0.2)" << 3000 << false;
    QTest::newRow("outlasts the bound") << "select sleep(10)" << 500 << true;
}

void TestSocketWatchdog::boundedStatement()
{
    QFETCH(QString, sql);
    QFETCH(int, boundMs);
    QFETCH(bool, cut);
    const QString name = QStringLiteral("bekci");
    {
        SqlSession session(Database::open(m_db.params(), name));
        QElapsedTimer clock;
        clock.start();
        int error = 0;
        try {
            withinBound(session.database(), std::chrono::milliseconds(boundMs), [&] { session.select(sql); });
        } catch (const DbError &e) {
            error = e.number();
        }
        qInfo("%lld ms, error %d", clock.elapsed(), error);
        // The client library's own errors (2000-2999) tell a lost connection.
        QCOMPARE(error >= 2000 && error < 3000, cut);
        if (cut)
            QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        int after = 0;
        try {
            session.select(QStringLiteral("select 1"));
        } catch (const DbError &e) {
            after = e.number();
        }
        QCOMPARE(after != 0, cut);
    }
    Database::close(name);
}

QTEST_GUILESS_MAIN(TestSocketWatchdog)
#include "tst_socketwatchdog.moc"
