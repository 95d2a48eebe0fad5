// sorvani-bench-deductions: times the run that rebuilds the deduction reports (every
// person, one period) and, in the same process, its floor: reading the period's
// allowed entry/exit rows with one statement, and writing as many result rows with
// multi-row inserts. Each is measured `--rounds` times, alternately; the best of each
// counts. A fifth of the persons changed group in the middle of the period. Ends with
// `deductions ratio=R figure=F floor=L rows=N persons=P` (ms).

#include "database.h"
#include "dberror.h"
#include "deductionreport.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

// A single stream on stdout, made on first use and shared by every progress and result line, so
// all of them go through one buffer in the order written.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// Times in milliseconds for reading the period's allowed rows and for writing as many result rows,
// with the number of rows read. main keeps the smallest read and the smallest write over the
// rounds.
struct Floor
{
    double read = 0;
    double write = 0;
    qint64 rows = 0;
};

// Rows per insert as the computation writes them.
constexpr int kRowsPerInsert = 1000;

// Reads the allowed entry/exit rows of the period with one select, then empties hesapsonuc and
// writes one result row per row read, in inserts of kRowsPerInsert rows. Only the ids, date, times
// and mesaj come from the rows read; every other column gets a fixed value. The truncate falls
// between the two timings, so it counts in neither.
Floor measureFloor(SqlSession &s, const QDate &from, const QDate &to)
{
    Floor f;
    QElapsedTimer t;
    t.start();
    // Both ends of the period are included by between, and only rows with giris_izin=1 are read.
    const SqlRows rows = s.select(QStringLiteral("select personel_id, tarih, giris_saat, cikis_saat, mesaj from "
                                                 "personel_giriscikis where tarih between %1 and %2 and giris_izin=1")
                                      .arg(sql::quote(TarihMetni(from)), sql::quote(TarihMetni(to))));
    f.rows = rows.size();
    f.read = t.nsecsElapsed() / 1e6;

    // Emptying the table first leaves it holding only this call's rows. The timer restarts after
    // this, so the truncate is not counted as writing.
    s.execAffected(QStringLiteral("truncate hesapsonuc"));
    t.restart();
    const QString head = QStringLiteral("insert into hesapsonuc (personel_id, kartno, tarih, giris_saat, cikis_saat, "
                                        "girissay, suresay, girishesap, surehesap, sureasimi, kesinti, mesaj) values ");
    // Holds the value tuples of the insert being built. pending counts them and goes back to zero
    // after each insert is sent.
    QString statement;
    int pending = 0;
    for (int i = 0; i < rows.size(); ++i) {
        statement += pending ? QStringLiteral(",\n(") : QStringLiteral("(");
        statement += QStringList{sql::quote(rows.value(i, 0).toString()),
                                 sql::quote(QStringLiteral("00000")),
                                 sql::quote(TarihMetni(rows.value(i, 1).toDate())),
                                 sql::quote(rows.value(i, 2).toString()),
                                 sql::quote(rows.value(i, 3).toString()),
                                 sql::quote(1),
                                 sql::quote(QStringLiteral("00:00:00")),
                                 sql::quote(0),
                                 sql::quote(QStringLiteral("00:00:00")),
                                 sql::quote(QStringLiteral("00:00:00")),
                                 sql::quote(QStringLiteral("0.00000")),
                                 sql::quote(rows.value(i, 4).toInt())}
                         .join(QStringLiteral(", "));
        statement += QLatin1Char(')');
        // An insert is sent every kRowsPerInsert tuples and once more at the last row. For
        // example, 2500 rows give inserts of 1000, 1000 and 500. With no rows read the loop never
        // runs, so nothing is inserted and hesapsonuc stays empty.
        if (++pending == kRowsPerInsert || i + 1 == rows.size()) {
            s.execAffected(head + statement);
            statement.clear();
            pending = 0;
        }
    }
    f.write = t.nsecsElapsed() / 1e6;
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database (bench_deductions)."),
                                      QStringLiteral("NAME"), QStringLiteral("bench_deductions"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("First day, yyyy-mm-dd."),
                                  QStringLiteral("DATE"), QStringLiteral("2024-03-01"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Last day, yyyy-mm-dd."), QStringLiteral("DATE"),
                                QStringLiteral("2024-03-31"));
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Measurements of each (2)."),
                                    QStringLiteral("N"), QStringLiteral("2"));
    p.addOptions({database, from, to, rounds});
    p.process(app);

    ConnectionParams params;
    params.server = QStringLiteral("127.0.0.1");
    // An unset, non-numeric or non-positive SORVANI_DB_PORT reads as zero or less, which selects
    // 3391.
    params.port
        = qEnvironmentVariableIntValue("SORVANI_DB_PORT") > 0 ? qEnvironmentVariableIntValue("SORVANI_DB_PORT") : 3391;
    params.user = QStringLiteral("root");
    params.password = QStringLiteral("vuq");
    params.database = p.value(database);
    const QDate first = QDate::fromString(p.value(from), Qt::ISODate);
    const QDate last = QDate::fromString(p.value(to), Qt::ISODate);
    // A missing, zero or non-numeric --rounds still gives one measured round.
    const int n = std::max(1, p.value(rounds).toInt());
    // The period must parse as ISO dates with the last day not before the first. Otherwise the
    // program ends with code 2 before connecting.
    if (!first.isValid() || !last.isValid() || last < first) {
        QTextStream(stderr) << "sorvani-bench-deductions: bad period" << Qt::endl;
        return 2;
    }

    try {
        QSqlDatabase db = Database::open(params, QStringLiteral("bench"));
        SqlSession s(db);
        // A fifth of the persons moved to their group in the middle of the period, from
        // the next group: their days before the move are priced with the group they left.
        s.execAffected(QStringLiteral("insert ignore into personel_grup_gecmisi (personel_id, hesap_kod, tarih) "
                                      "select id, hesap_kod mod 4 + 1, %1 from personel_kartlari where id mod 5 = 0 "
                                      "union all select id, hesap_kod, %2 from personel_kartlari where id mod 5 = 0")
                           .arg(sql::quote(QStringLiteral("1000-01-01")),
                                sql::quote(TarihMetni(first.addDays(first.daysTo(last) / 2)))));
        // The result of this call is discarded. It also leaves hesapsonuc filled before the first
        // measured run.
        measureFloor(s, first, last); // warms the server's buffers for both

        // Starting at 1e300 makes the first round's measurements become the minimums.
        Floor floor{1e300, 1e300, 0};
        double figure = 1e300;
        qint64 written = 0;
        int persons = 0;
        // Each round measures the floor first and then the run. This gives the alternation: floor,
        // run, floor, run.
        for (int round = 0; round < n; ++round) {
            const Floor f = measureFloor(s, first, last);
            floor.read = std::min(floor.read, f.read);
            floor.write = std::min(floor.write, f.write);
            // The same select runs every round, so the row count from the last round stands for
            // all of them.
            floor.rows = f.rows;

            QElapsedTimer t;
            t.start();
            const QVector<PersonDeduction> results
                = rebuildDeductions(s, DeductionSettings{20, false}, QStringLiteral("Tümü"), first, last);
            const double ms = t.nsecsElapsed() / 1e6;
            figure = std::min(figure, ms);
            persons = int(results.size());
            // Counts what hesapsonuc holds right after the run. Only the last round's count is
            // kept for the check below.
            written = s.select(QStringLiteral("select count(*) from hesapsonuc")).value(0, 0).toLongLong();
            out() << QStringLiteral("round %1: run %2 ms; floor read %3 ms + write %4 ms")
                         .arg(round + 1)
                         .arg(ms, 0, 'f', 0)
                         .arg(f.read, 0, 'f', 0)
                         .arg(f.write, 0, 'f', 0)
                  << Qt::endl;
        }
        // The run must leave one result row per allowed row the floor read. Otherwise the two are
        // not comparable and the program ends with code 1.
        if (written != floor.rows) {
            QTextStream(stderr) << "sorvani-bench-deductions: the run wrote " << written << " rows, the floor "
                                << floor.rows << Qt::endl;
            return 1;
        }
        // The best read and the best write may come from different rounds. Their sum is the floor.
        const double floorMs = floor.read + floor.write;
        out() << QStringLiteral("persons %1, %2 days, %3 result rows")
                     .arg(persons)
                     .arg(first.daysTo(last) + 1)
                     .arg(written)
              << Qt::endl;
        out() << QStringLiteral("run %1 ms; floor %2 ms (read %3 ms, write %4 ms)")
                     .arg(figure, 0, 'f', 0)
                     .arg(floorMs, 0, 'f', 0)
                     .arg(floor.read, 0, 'f', 0)
                     .arg(floor.write, 0, 'f', 0)
              << Qt::endl;
        // The ratio is the best run divided by the floor. For example, a 900 ms run over a 300 ms
        // floor prints ratio=3.00.
        out() << QStringLiteral("deductions ratio=%1 figure=%2 floor=%3 rows=%4 persons=%5")
                     .arg(figure / floorMs, 0, 'f', 2)
                     .arg(figure, 0, 'f', 0)
                     .arg(floorMs, 0, 'f', 0)
                     .arg(written)
                     .arg(persons)
              << Qt::endl;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "sorvani-bench-deductions: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
