/*
 * Checks that quoted values survive the trip to the server and back. Each value goes through a
 * two-statement script, plain selects and a prepared statement that is run again after the
 * connection is reopened. How numbers and empty strings are quoted and how scripts are split into
 * statements are checked without a server.
 */
#include "database.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "testdatabase.h"

#include <QtTest>

// Values with quotes, backslashes and separators reach the server as literals and
// come back unchanged, through single statements and through scripts.
class TestSqlLiteral : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(); }
    // The tables are cleared before every data row, so the expected single grup row holds for each
    // row separately.
    void init() { m_db->clear(); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("double quote") << QStringLiteral("12\"34");
        QTest::newRow("single quote") << QStringLiteral("O'Brien");
        QTest::newRow("backslash") << QStringLiteral("a\\b\\");
        QTest::newRow("semicolon") << QStringLiteral("x; drop table grup; --");
        QTest::newRow("all at once") << QStringLiteral("\"';\\\\\"");
        QTest::newRow("turkish letters") << QStringLiteral("Çağrı Işık Ünal");
        QTest::newRow("control characters") << QStringLiteral("a\nb\rc\tZ\x1a");
    }

    void roundTrip()
    {
        QFETCH(QString, value);
        SqlSession &s = m_db->session();
        // Through the script runner, which splits at ";" outside literals.
        s.exec(QStringLiteral("insert into grup (id, aciklama) values (\"\", %1); insert into personel_kartlari "
                              "(id, kartno, adi) values (\"\", %2, %1)")
                   .arg(sql::quote(value), sql::quote(value.left(16))));
        // The same quoted value is used to insert and to look up, so the row is found only if
        // quoting gives the exact text back.
        const SqlRows g
            = s.select(QStringLiteral("select aciklama from grup where aciklama=%1").arg(sql::quote(value)));
        QCOMPARE(g.size(), 1);
        QCOMPARE(g.value(0, 0).toString(), value.left(30));
        const SqlRows p = s.select(QStringLiteral("select kartno, adi from personel_kartlari where kartno=%1")
                                       .arg(sql::quote(value.left(16))));
        QCOMPARE(p.size(), 1);
        QCOMPARE(p.value(0, 0).toString(), value.left(16));
        // A single grup row shows that no ';' inside a literal split the script, so the text meant
        // to drop the table stayed data.
        QCOMPARE(s.select(QStringLiteral("select count(*) from grup")).value(0, 0).toInt(), 1);

        // Bound to a prepared statement, the value finds the same row, also once the
        // connection was opened anew under the kept statement.
        const SqlStatement bound{QStringLiteral("select kartno from personel_kartlari where kartno=?"),
                                 {value.left(16)}};
        // literal() writes the statement with the quoted value in place of '?', so the same lookup
        // also works unprepared.
        QCOMPARE(s.select(bound.literal()).size(), 1);
        // The loop runs twice. The second round runs the kept prepared statement after
        // Database::reopen has replaced the connection under it.
        for (int i = 0; i < 2; ++i) {
            const SqlRows r = s.selectPrepared(bound);
            QCOMPARE(r.size(), 1);
            QCOMPARE(r.value(0, 0).toString(), value.left(16));
            QSqlDatabase db = s.database();
            Database::reopen(db);
        }
    }

    void numbersAreQuoted()
    {
        // Numbers are quoted as strings too, and an empty string becomes a pair of double quotes.
        QCOMPARE(sql::quote(42), QStringLiteral("\"42\""));
        QCOMPARE(sql::quote(-1), QStringLiteral("\"-1\""));
        QCOMPARE(sql::quote(QString()), QStringLiteral("\"\""));
    }

    void splitting_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("two") << "select 1; select 2" << QStringList{"select 1", "select 2"};
        // Empty pieces, including one that holds only whitespace, are dropped rather than
        // returned.
        QTest::newRow("trailing and empty") << "select 1;;\n ; " << QStringList{"select 1"};
        // Inside single quotes a backslash escapes the next quote, so the literal does not end
        // there and its ';' does not split.
        QTest::newRow("quoted separator")
            << "select \"a;b\"; select 'c;\\'d'" << QStringList{"select \"a;b\"", "select 'c;\\'d'"};
        // Text from -- to the end of the line is a comment, so its ';' does not split. The comment
        // stays with the first statement.
        QTest::newRow("comment") << "select 1 -- a;b\n; select 2" << QStringList{"select 1 -- a;b", "select 2"};
    }

    void splitting()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(splitStatements(script), statements);
    }
};

QTEST_GUILESS_MAIN(TestSqlLiteral)
#include "tst_sqlliteral.moc"
