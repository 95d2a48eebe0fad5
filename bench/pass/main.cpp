// sorvani-bench-pass: judges a few thousand passes, spread over terminals and persons,
// against a database filled by sorvani-bench-gen, as the management program judges
// them (the movement log counted and trimmed), and times each pass. The floor is
// measured in the same run: either the round trip of "select 1", run after every
// pass, or, with --baseline, the same passes judged against a second database in
// turn with the first (the history-growth benchmark).

#include "clock.h"
#include "connectionparams.h"
#include "database.h"
#include "dberror.h"
#include "geciskontrol.h"
#include "hareketgorunumu.h"
#include "panelsorgu.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds a list of passes from the cards and doors of the main Target with a seeded Rng. It judges
// each pass on that Target and, right after, takes a floor sample: either the same pass on a
// second Target over the baseline database, or a "select 1" round trip through the main session.
// Without --baseline it also judges the pass on a panel-form Target. Each Target pins its
// FixedClock to its own day and the pass's time before the engine runs. Samples after the warm-up
// go into vectors that percentile() sorts for p50 and p99, and the last line prints the figure's
// p99 over the floor.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// splitmix64, as the generator uses.
class Rng
{
public:
    explicit Rng(quint64 seed)
        : m_state(seed)
    {}
    // Advances the state on every call, even when n is zero or less, and then gives 0 for such n.
    // Otherwise it gives a value in 0..n-1, the mixed word modulo n.
    int below(int n)
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return n <= 0 ? 0 : int(z % quint64(n));
    }

private:
    quint64 m_state;
};

// One pass to judge: the time of day, the card number presented and the terminal id. The day comes
// from the Target that judges it.
struct Pass
{
    QTime at;
    QString kart;
    int cihaz;
};

// The entry and exit terminal ids of one row of kapilar.
struct Door
{
    int giris, cikis;
};

double ms(qint64 ns)
{
    return ns / 1e6;
}

// The value below which the given share of the samples lies.
double percentile(std::vector<qint64> v, double share)
{
    // The vector is taken by value, so sorting leaves the caller's samples in their order. The
    // index is ceil(share × size) − 1, kept below size. With 2850 samples, 0.99 gives ceil(2821.5)
    // − 1 = 2821 and 0.5 gives 1424.
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(share * double(v.size()))) - 1);
    return ms(v[i]);
}

// A runner that also times each statement, by its first words, for --profile.
class TimedSession : public SqlSession
{
public:
    using SqlSession::SqlSession;
    // Times the whole select of the base runner, rows included, and files the time under the
    // statement's key before handing the rows back.
    SqlRows select(const QString &sql) override
    {
        QElapsedTimer t;
        t.start();
        SqlRows r = SqlSession::select(sql);
        note(sql, t.nsecsElapsed());
        return r;
    }
    // Same as select: the base exec is timed and filed under its key.
    void exec(const QString &sql) override
    {
        QElapsedTimer t;
        t.start();
        SqlSession::exec(sql);
        note(sql, t.nsecsElapsed());
    }
    // One line per statement key, in the QMap's sorted key order, with median and p99 in
    // microseconds and the number of samples.
    void report()
    {
        out() << "statements reaching the runner (the read ahead goes past it), median and p99:\n";
        for (auto it = m_times.cbegin(); it != m_times.cend(); ++it)
            out() << QString::number(percentile(it.value(), 0.5) * 1000, 'f', 1).rightJustified(9) << " us"
                  << QString::number(percentile(it.value(), 0.99) * 1000, 'f', 1).rightJustified(9) << " us x"
                  << QString::number(it.value().size()).leftJustified(6) << it.key() << '\n';
        out().flush();
    }

private:
    // Each double-quoted literal, escapes included, becomes ?, and whitespace is collapsed. Only
    // the first 90 characters are kept, so statements that differ only in quoted values share one
    // key, as do longer ones that agree in those 90 characters.
    void note(const QString &sql, qint64 ns)
    {
        static const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
        const QString key = QString(sql).replace(literal, QStringLiteral("?")).simplified().left(90);
        m_times[key].push_back(ns);
    }
    QMap<QString, std::vector<qint64>> m_times;
};

// A database under test: its connection, its runner and the engine's surroundings.
class Target
{
public:
    // The management program's form, with the movement log counted and trimmed, or
    // the panel's, a day later.
    Target(const ConnectionParams &params, const QString &name, ProgramForm form = ProgramForm::Yonetim)
        : m_name(name)
        , m_db(Database::open(params, name))
        , m_session(form == ProgramForm::Panel ? std::unique_ptr<SqlSession>(new PanelSqlSession(m_db, m_clock))
                                               : std::unique_ptr<SqlSession>(new TimedSession(m_db)))
        , m_view(*m_session)
        , m_ortam(*m_session, m_clock)
    {
        // Only the management form is given the movement view; the panel form gets none.
        m_ortam.form = form;
        if (form == ProgramForm::Yonetim)
            m_ortam.hareketler = &m_view;
        // The generator's parameters are one space-separated list of key=value words, and only
        // end= is read. The day judged is end plus one day for the management form, or plus two
        // for the panel form. Without an end= word, m_day stays an invalid date.
        const SqlRows p = m_session->select(QStringLiteral("select value from bench_generator where name=%1")
                                                .arg(sql::quote(QStringLiteral("parameters"))));
        // Raised as a DbError so that main's single handler prints it and exits with 1.
        if (p.isEmpty())
            throw DbError(0, QStringLiteral("%1 was not filled by sorvani-bench-gen").arg(params.database));
        for (const QString &kv : p.value(0, 0).toString().split(QLatin1Char(' '))) {
            if (kv.startsWith(QLatin1String("end=")))
                m_day = QDate::fromString(kv.mid(4), Qt::ISODate).addDays(form == ProgramForm::Panel ? 2 : 1);
        }
        // Cards and doors are read in id order, so the seeded scenario draws the same ones on each
        // run over the same data.
        const SqlRows cards = m_session->select(QStringLiteral("select kartno from personel_kartlari order by id"));
        for (int i = 0; i < cards.size(); ++i)
            m_cards << cards.value(i, 0).toString();
        const SqlRows doors
            = m_session->select(QStringLiteral("select giris_cihaz_id, cikis_cihaz_id from kapilar order by id"));
        for (int i = 0; i < doors.size(); ++i)
            m_doors.push_back({doors.value(i, 0).toInt(), doors.value(i, 1).toInt()});
    }

    // The clock is set before the timer starts, so only GecisKontrol itself is timed; its verdict
    // is dropped.
    qint64 judge(const Pass &p)
    {
        m_clock.set(QDateTime(m_day, p.at));
        QElapsedTimer t;
        t.start();
        GecisKontrol(m_ortam, p.kart, p.cihaz);
        return t.nsecsElapsed();
    }
    // Runs through the same session as the passes, so under --profile these select 1 statements
    // also appear in the report.
    qint64 trivial()
    {
        QElapsedTimer t;
        t.start();
        m_session->select(QStringLiteral("select 1"));
        return t.nsecsElapsed();
    }

    // Only a TimedSession keeps times; a panel-form Target, built on PanelSqlSession, prints
    // nothing.
    void report()
    {
        if (auto *timed = dynamic_cast<TimedSession *>(m_session.get()))
            timed->report();
    }

    // Public so that scenario and main can read the day, cards and doors.
    QString m_name;
    QDate m_day;
    QStringList m_cards;
    std::vector<Door> m_doors;

private:
    // Declaration order matters here, because members are built in this order. m_session is built
    // from m_db and m_clock, and m_view and m_ortam are built from m_session.
    FixedClock m_clock;
    QSqlDatabase m_db;
    std::unique_ptr<SqlSession> m_session;
    SqlHareketGorunumu m_view;
    GecisOrtami m_ortam;
};

// Entries and exits of persons drawn at random through the day from 08:00, each exit
// at the door of the person's entry; a few unknown cards and terminals of no door.
std::vector<Pass> scenario(const Target &t, int count)
{
    // A fixed seed gives the same pass list on each run over the same cards and doors. The target
    // is expected to have at least one card and one door.
    Rng r(0x9a55e5);
    QHash<int, int> inside; // person -> door index
    std::vector<Pass> passes;
    // Ten hours in seconds, cut into count equal slots; each pass falls at a random second of its
    // own slot, so times rise with i. With 3000 passes a slot is 12 s, and pass 1500 lands between
    // 13:00:00 and 13:00:11.
    const int span = 10 * 3600;
    for (int i = 0; i < count; ++i) {
        const QTime at = QTime(8, 0).addSecs(qint64(i) * span / count + r.below(span / count));
        const int roll = r.below(100);
        // The door is drawn on every pass, whether it is used or not, so every pass takes exactly
        // four draws from the stream.
        const int door = r.below(int(t.m_doors.size()));
        // Two rolls in a hundred present a card "9" plus four zero-padded digits at a door's entry
        // terminal. One in a hundred presents a known card at terminal 200, and the rest move a
        // person in or out.
        if (roll < 2) {
            passes.push_back(
                {at, QStringLiteral("9%1").arg(r.below(10000), 4, 10, QLatin1Char('0')), t.m_doors[door].giris});
        } else if (roll < 3) {
            passes.push_back({at, t.m_cards.at(r.below(int(t.m_cards.size()))), 200});
        } else {
            const int person = r.below(int(t.m_cards.size()));
            // A person inside leaves by the exit terminal of the door they entered by and is taken
            // off the map, so their next pass is an entry again.
            if (inside.contains(person)) {
                passes.push_back({at, t.m_cards.at(person), t.m_doors[inside.take(person)].cikis});
            } else {
                inside.insert(person, door);
                passes.push_back({at, t.m_cards.at(person), t.m_doors[door].giris});
            }
        }
    }
    return passes;
}

QString fixed(double v)
{
    return QString::number(v, 'f', 3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Times passes judged against a database of sorvani-bench-gen."));
    p.addHelpOption();
    // When set, the environment variable replaces the built-in port default; --port still
    // overrides both.
    const QString defaultPort = qEnvironmentVariableIsSet("SORVANI_DB_PORT") ? qEnvironmentVariable("SORVANI_DB_PORT")
                                                                             : QStringLiteral("3391");
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Database host."), QStringLiteral("HOST"),
                                    QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port."), QStringLiteral("PORT"), defaultPort);
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User."), QStringLiteral("USER"),
                                  QStringLiteral("root"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."),
                                      QStringLiteral("PASSWORD"), QStringLiteral("vuq"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("The generated database."),
                                      QStringLiteral("NAME"), QStringLiteral("bench_pass_2m"));
    const QCommandLineOption baseline(QStringLiteral("baseline"),
                                      QStringLiteral("A second generated database judged in turn; its p99 is the "
                                                     "floor."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption passes(QStringLiteral("passes"), QStringLiteral("Passes to judge (3000)."),
                                    QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Name on the result line (pass)."),
                                  QStringLiteral("NAME"), QStringLiteral("pass"));
    const QCommandLineOption profile(QStringLiteral("profile"), QStringLiteral("Print the mean time of each kind of "
                                                                               "statement."));
    p.addOptions({server, port, user, password, database, baseline, passes, name, profile});
    p.process(app);

    ConnectionParams params;
    params.server = p.value(server);
    params.port = p.value(port).toInt();
    params.user = p.value(user);
    params.password = p.value(password);
    // A count below 100, or a value that is no number (toInt gives 0), is raised to 100.
    const int count = std::max(100, p.value(passes).toInt());
    try {
        params.database = p.value(database);
        Target main(params, QStringLiteral("bench_main"));
        // With --baseline, a second database is judged. Otherwise a panel-form Target opens the
        // same database as main under its own connection name.
        std::unique_ptr<Target> base, panel;
        if (p.isSet(baseline)) {
            // Changed only after main has opened its database, so main keeps the --database value.
            params.database = p.value(baseline);
            base = std::make_unique<Target>(params, QStringLiteral("bench_base"));
        } else {
            panel = std::make_unique<Target>(params, QStringLiteral("bench_panel"), ProgramForm::Panel);
        }
        // The list is built from main's cards and doors and judged unchanged on every target.
        const std::vector<Pass> list = scenario(main, count);
        // The first passes warm the server's caches and are not counted.
        const int warm = count / 20;
        std::vector<qint64> figure, floor, trivial, panelFigure;
        for (int i = 0; i < count; ++i) {
            // Each pass goes through every target before the next pass starts, which keeps the
            // series side by side in time.
            const qint64 a = main.judge(list[i]);
            const qint64 b = base ? base->judge(list[i]) : main.trivial();
            // Without a panel target, a zero is recorded; it is never reported because panel is
            // null.
            const qint64 c = panel ? panel->judge(list[i]) : 0;
            if (i < warm)
                continue;
            figure.push_back(a);
            (base ? floor : trivial).push_back(b);
            panelFigure.push_back(c);
        }
        const double p99 = percentile(figure, 0.99);
        out() << main.m_name << ": " << p.value(database) << ", " << figure.size() << " passes on "
              << main.m_day.toString(Qt::ISODate) << ": p50 " << fixed(percentile(figure, 0.5)) << " ms, p99 "
              << fixed(p99) << " ms" << Qt::endl;
        double floorValue;
        if (base) {
            // Against a baseline the floor is its p99, like the figure; against select 1 it is the
            // median round trip.
            floorValue = percentile(floor, 0.99);
            out() << "baseline: " << p.value(baseline) << ": p50 " << fixed(percentile(floor, 0.5)) << " ms, p99 "
                  << fixed(floorValue) << " ms" << Qt::endl;
        } else {
            floorValue = percentile(trivial, 0.5);
            out() << "select 1: p50 " << fixed(floorValue) << " ms, p99 " << fixed(percentile(trivial, 0.99)) << " ms"
                  << Qt::endl;
        }
        QString extra;
        if (panel) {
            const double panel99 = percentile(panelFigure, 0.99);
            out() << "panel form: " << panelFigure.size() << " passes on " << panel->m_day.toString(Qt::ISODate)
                  << ": p50 " << fixed(percentile(panelFigure, 0.5)) << " ms, p99 " << fixed(panel99) << " ms"
                  << Qt::endl;
            // The panel ratio is taken over the same floor as the main ratio.
            extra = QStringLiteral(" panel_p50=%1 panel_p99=%2 panel_ratio=%3")
                        .arg(fixed(percentile(panelFigure, 0.5)), fixed(panel99),
                             QString::number(panel99 / floorValue, 'f', 2));
        }
        if (p.isSet(profile))
            main.report();
        // The summary line: the --name value followed by key=value fields, where ratio is the
        // figure's p99 over the floor.
        out() << p.value(name) << " ratio=" << QString::number(p99 / floorValue, 'f', 2) << " figure=" << fixed(p99)
              << " floor=" << fixed(floorValue) << " p50=" << fixed(percentile(figure, 0.5)) << extra << Qt::endl;
    } catch (const DbError &e) {
        // Any database fault, including a database that sorvani-bench-gen did not fill, ends the
        // run with status 1.
        QTextStream(stderr) << "sorvani-bench-pass: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}
