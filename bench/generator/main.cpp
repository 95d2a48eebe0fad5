// sorvani-bench-gen: fills a database with a workplace's worth of persons, rules,
// doors and entry/exit history for the benchmarks. The data is a function of the
// options alone (fixed seed), so two runs with the same options give the same rows,
// and --reuse leaves a database alone when it already holds what is asked for.

#include "connectionparams.h"
#include "database.h"
#include "dberror.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// A single stream on stdout for progress lines and summaries, made on first use.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// A single stream on stderr, used by fail() for every error message.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// This table holds the generator's name/value markers: parameters, records and complete. Its
// presence is what marks a database as one this generator filled.
const char *const kMarkerTable = "bench_generator";
// The seed goes into describe(), so changing it changes the stored parameters and stops --reuse
// from accepting older data.
constexpr quint64 kSeed = 0x5eed5047a1c0ffeeULL;

// Settings from the command line. The defaults here match the option defaults, and end is always
// set by main.
struct Options
{
    ConnectionParams conn;
    int persons = 2000;
    int groups = 4;
    int doors = 4;
    int year = 2024;
    int days = 365;
    int visits = 3;
    QDate end;
    bool reuse = false;
    bool force = false;

    // The history ends on end and spans days days. For example, days=365 with end 2024-12-31
    // starts on 2024-01-02. days=0 gives the day after end, so the records loop runs for no day.
    QDate firstRecordDay() const { return end.addDays(1 - days); }
    // Plans cover the year and every day of the history, and a week past its end
    // (the pass benchmarks judge passes on the day after the history).
    QDate firstPlanDay() const { return std::min(QDate(year, 1, 1), firstRecordDay()); }
    // For example, with year 2024 and end 2024-12-31 the plans reach 2025-01-07.
    QDate lastPlanDay() const { return std::max(QDate(year, 12, 31), end.addDays(7)); }

    // This text is stored under "parameters", and --reuse requires an exact match. Any change in
    // counts, dates, seed or schema digest therefore forces generation again. The connection
    // settings, --reuse and --force are not part of it.
    QString describe() const
    {
        return QStringLiteral("persons=%1 groups=%2 doors=%3 year=%4 days=%5 end=%6 visits=%7 seed=%8 schema=%9")
            .arg(persons)
            .arg(groups)
            .arg(doors)
            .arg(year)
            .arg(days)
            .arg(end.toString(Qt::ISODate))
            .arg(visits)
            .arg(kSeed, 0, 16)
            .arg(schemaDigest());
    }

    // Data generated for other tables or keys is generated again.
    static QString schemaDigest()
    {
        // Hashes the create statement of every schema table with SHA-1 and keeps the first eight
        // hex digits, so any change to columns or keys changes the digest.
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (const QString &t : Schema::tables())
            h.addData(Schema::createTableSql(t, QStringLiteral("InnoDB")).toUtf8());
        return QString::fromLatin1(h.result().toHex().left(8));
    }
};

// splitmix64: small, fast, and the same numbers on every platform.
class Rng
{
public:
    explicit Rng(quint64 seed)
        : m_state(seed)
    {}
    // Adds a fixed increment to the state and then scrambles a copy with shifts, xors and
    // multiplications. The state moves by the same constant each call, whatever was returned
    // before.
    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Returns a value from 0 to n-1, and 0 for n of zero or less. Code that must stay reproducible
    // has to keep the order of its calls, since each call uses up one number.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }

private:
    quint64 m_state;
};

// A generator of its own for every (kind, a, b), so that each person's day comes out
// the same whatever else is generated around it.
Rng rngFor(quint64 kind, qint64 a, qint64 b = 0)
{
    // Mixes kind, a and b into a seed, discards one draw and seeds the result from the second.
    // Each (kind, a, b) then has its own sequence, whatever else was drawn before.
    Rng mixer(kSeed ^ (kind * 0x100000001b3ULL) ^ (quint64(a) << 20) ^ quint64(b));
    mixer.next();
    return Rng(mixer.next());
}

// A failed statement throws DbError carrying the first 300 characters of the SQL.
void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError::fromSqlError(q.lastError(), sql.left(300));
}

// Rows collected into multi-row inserts of a bounded size.
class BatchInsert
{
public:
    // Collects rows into multi-row inserts of at most rowsPerStatement rows, 2000 by default. The
    // database reference must outlive the object.
    BatchInsert(QSqlDatabase &db, const QString &head, int rowsPerStatement = 2000)
        : m_db(db)
        , m_head(head)
        , m_limit(rowsPerStatement)
    {}
    // The first pending row starts a new statement with the head and " values ". Later rows are
    // joined with commas, and reaching the limit sends the statement.
    void add(const QString &tuple)
    {
        if (m_pending == 0) {
            m_sql = m_head;
            m_sql += QLatin1String(" values ");
        } else {
            m_sql += QLatin1Char(',');
        }
        m_sql += tuple;
        ++m_rows;
        if (++m_pending >= m_limit)
            flush();
    }
    // Sends whatever is pending and does nothing when empty. Each user calls this at the end, or
    // the last partial batch would never be sent. For example, 4500 rows with the default limit go
    // out as two full statements and 500 rows at the final flush.
    void flush()
    {
        if (m_pending == 0)
            return;
        exec(m_db, m_sql);
        m_pending = 0;
        m_sql.clear();
    }
    // Counts every row added, including those not yet sent.
    qint64 rows() const { return m_rows; }

private:
    QSqlDatabase &m_db;
    QString m_head;
    QString m_sql;
    int m_limit;
    int m_pending = 0;
    qint64 m_rows = 0;
};

// Joins values that are already quoted into one parenthesised tuple. Nothing is quoted here.
QString tuple(std::initializer_list<QString> values)
{
    QString s = QStringLiteral("(");
    bool first = true;
    for (const QString &v : values) {
        if (!first)
            s += QLatin1Char(',');
        s += v;
        first = false;
    }
    s += QLatin1Char(')');
    return s;
}

QString q(const QString &v)
{
    return sql::quote(v);
}
QString q(qint64 v)
{
    return sql::quote(v);
}
// Turns minutes since midnight into HH:MM:00. For example, 615 gives 10:15:00 and 1439 gives
// 23:59:00.
QString hhmm(int minutes)
{
    return QString::asprintf("%2.2d:%2.2d:00", minutes / 60, minutes % 60);
}

// The rules every group follows: three day types, chosen by the day of the week.
struct Window
{
    // Times are minutes since midnight. In the table below, the windows with tip 1 carry an entry
    // count and a zero sure, and those with tip 2 carry a duration and a zero count.
    int tip, basla, bitis, sure, girisSayisi;
};
struct Break
{
    int basla, bitis;
};
struct DayType
{
    const char *name;
    std::vector<Window> windows;
    std::vector<Break> breaks;
};

// Entry i is day type id i+1. rules() writes them with that id, and dayTypeOf() and inBreak() rely
// on it.
const std::vector<DayType> &dayTypes()
{
    static const std::vector<DayType> types = {
        {"Hafta İçi",
         {{2, 0, 7 * 60 + 59, 30, 0},
          {1, 8 * 60, 11 * 60 + 59, 0, 3},
          {2, 12 * 60, 16 * 60 + 59, 40, 0},
          {1, 17 * 60, 23 * 60 + 59, 0, 4}},
         {{10 * 60, 10 * 60 + 15}, {12 * 60 + 30, 13 * 60}, {15 * 60, 15 * 60 + 15}}},
        {"Cumartesi", {{2, 8 * 60, 12 * 60 + 59, 30, 0}, {1, 13 * 60, 17 * 60 + 59, 0, 2}}, {{10 * 60, 10 * 60 + 15}}},
        {"Pazar ve Tatil", {}, {}},
    };
    return types;
}

// Day type id (1-based) of a group on a date.
int dayTypeOf(int group, const QDate &date)
{
    // Sunday (day 7) gives type 3. Saturday gives type 1 to even groups and type 2 to odd ones,
    // and every other day gives type 1. For example, group 2 on a Saturday follows the weekday
    // type.
    const int dow = date.dayOfWeek();
    if (dow == 7)
        return 3;
    if (dow == 6)
        return group % 2 == 0 ? 1 : 2;
    return 1;
}

// dayType is the 1-based id, and both break ends are inclusive. Type 3 has no breaks, so it always
// gives false.
bool inBreak(int dayType, int minute)
{
    for (const Break &b : dayTypes()[dayType - 1].breaks) {
        if (b.basla <= minute && minute <= b.bitis)
            return true;
    }
    return false;
}

const QStringList kFirstNames = {"Ahmet",  "Mehmet",  "Ayşe", "Fatma", "Mustafa", "Emine", "Ali",  "Hatice", "Hüseyin",
                                 "Zeynep", "İbrahim", "Elif", "Çağrı", "Gül",     "Murat", "Şule", "Özgür",  "Derya"};
const QStringList kSurnames = {"Yılmaz",  "Kaya",   "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk", "Aydın",
                               "Özdemir", "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin",  "Kara",     "Koç",    "Kurt"};

// Pads the person number with zeros to at least five digits, or to the digit count of persons if
// that is larger. For example, person 42 of 2000 gives 00042, and of 123456 gives 000042.
QString cardOf(int person, int persons)
{
    const int width = std::max(5, int(QString::number(persons).size()));
    return QStringLiteral("%1").arg(person, width, 10, QLatin1Char('0'));
}

class Generator
{
public:
    // Keeps references to the connection and the options, so both must outlive the generator.
    Generator(QSqlDatabase &db, const Options &o)
        : m_db(db)
        , m_o(o)
    {}

    // Runs the steps in this order, timing and reporting each. records() reads the persons and
    // door counts from the options, not from the tables.
    void run()
    {
        step("code tables", [this] { codes(); });
        step("groups, day types, windows, breaks", [this] { rules(); });
        step("plans", [this] { plans(); });
        step("persons", [this] { persons(); });
        step("personal exceptions", [this] { exceptions(); });
        step("terminals and doors", [this] { doors(); });
        step("entry/exit records", [this] { records(); });
    }

private:
    // Prints the step's name, runs it and prints the time it took. An exception from f skips the
    // time and passes on to the caller.
    template<class F> void step(const char *what, F f)
    {
        QElapsedTimer t;
        t.start();
        out() << "  " << what << "..." << Qt::flush;
        f();
        out() << " " << t.elapsed() << " ms" << Qt::endl;
    }

    void codes()
    {
        const struct
        {
            const char *table;
            QStringList names;
        } tables[] = {
            {"kodlar_sirket", {"Merkez", "Fabrika"}},
            {"kodlar_departman", {"Üretim", "Depo", "Kalite", "İdari İşler", "Bakım"}},
            {"kodlar_bolum",
             {"Montaj", "Boya", "Paketleme", "Sevkiyat", "Muhasebe", "İnsan Kaynakları", "Satış", "Ar-Ge"}},
        };
        // Ids are 1-based per table. persons() draws sirket 1-2, bolum 1-8 and departman 1-5,
        // which matches these lists' sizes.
        for (const auto &t : tables) {
            BatchInsert b(m_db, QStringLiteral("insert into %1 (id, aciklama)").arg(QLatin1String(t.table)));
            for (int i = 0; i < t.names.size(); ++i)
                b.add(tuple({q(i + 1), q(t.names.at(i))}));
            b.flush();
        }
    }

    // Writes groups 1 to groups, then every day type with its windows and breaks keyed by its id.
    // The three inserts fill side by side and are flushed at the end.
    void rules()
    {
        BatchInsert grup(m_db, QStringLiteral("insert into grup (id, aciklama)"));
        for (int g = 1; g <= m_o.groups; ++g)
            grup.add(tuple({q(g), q(QStringLiteral("Grup %1").arg(g))}));
        grup.flush();
        BatchInsert gun(m_db, QStringLiteral("insert into gun (id, aciklama, gun_donum)"));
        BatchInsert detay(m_db,
                          QStringLiteral("insert into gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi)"));
        BatchInsert mola(m_db, QStringLiteral("insert into mola (gun_id, basla, bitis)"));
        for (int i = 0; i < int(dayTypes().size()); ++i) {
            const DayType &d = dayTypes()[i];
            gun.add(tuple({q(i + 1), q(QString::fromUtf8(d.name)), q(hhmm(0))}));
            for (const Window &w : d.windows)
                detay.add(
                    tuple({q(i + 1), q(w.tip), q(hhmm(w.basla)), q(hhmm(w.bitis)), q(hhmm(w.sure)), q(w.girisSayisi)}));
            for (const Break &b : d.breaks)
                mola.add(tuple({q(i + 1), q(hhmm(b.basla)), q(hhmm(b.bitis))}));
        }
        gun.flush();
        detay.flush();
        mola.flush();
    }

    // Writes one row per group and day over the whole plan range. For example, 4 groups from
    // 2024-01-01 to 2025-01-07 (373 days) give 1492 rows.
    void plans()
    {
        BatchInsert b(m_db, QStringLiteral("insert into plan (grup_id, tarih, gun_id)"));
        for (QDate d = m_o.firstPlanDay(); d <= m_o.lastPlanDay(); d = d.addDays(1)) {
            const QString date = q(d.toString(Qt::ISODate));
            for (int g = 1; g <= m_o.groups; ++g)
                b.add(tuple({q(g), date, q(dayTypeOf(g, d))}));
        }
        b.flush();
    }

    void persons()
    {
        BatchInsert b(m_db, QStringLiteral("insert into personel_kartlari (id, kartno, adi, soyadi, sirket_kod, "
                                           "bolum_kod, departman_kod, hesap_kod, saatucreti_1, durumkodu)"));
        for (int p = 1; p <= m_o.persons; ++p) {
            Rng r = rngFor(1, p);
            // below(24000)/100 spans 0 to 239.99, so wages run from 60.00 to 299.99. The draws
            // then give first name, surname and codes, in this left-to-right order, which a braced
            // list guarantees.
            const double wage = 60.0 + r.below(24000) / 100.0;
            b.add(tuple({q(p), q(cardOf(p, m_o.persons)), q(kFirstNames.at(r.below(int(kFirstNames.size())))),
                         q(kSurnames.at(r.below(int(kSurnames.size())))), q(1 + r.below(2)), q(1 + r.below(8)),
                         q(1 + r.below(5)), q(groupOf(p)), q(QString::number(wage, 'f', 2)), q(0)}));
        }
        b.flush();
    }

    // Assigns groups round-robin. With 4 groups, persons 1 and 5 are in group 1 and person 4 is in
    // group 4.
    int groupOf(int person) const { return 1 + (person - 1) % m_o.groups; }

    // About one person in a hundred has a window of their own on a given day.
    void exceptions()
    {
        BatchInsert b(m_db, QStringLiteral("insert into ozel_plan (personel_id, tip, basla, bitis, sure, giris_sayisi, "
                                           "tarih, ozelizin)"));
        // One sequence per person runs over every plan day, so a person's exceptions depend only
        // on the person and the plan range. Each day has one chance in a hundred; half of the hits
        // are tip 1 with five entries and half are tip 2 with 45 minutes, all from 09:00 to 11:59.
        for (int p = 1; p <= m_o.persons; ++p) {
            Rng r = rngFor(2, p);
            for (QDate d = m_o.firstPlanDay(); d <= m_o.lastPlanDay(); d = d.addDays(1)) {
                if (r.below(100) != 0)
                    continue;
                const bool byCount = r.below(2) == 0;
                b.add(tuple({q(p), q(byCount ? 1 : 2), q(hhmm(9 * 60)), q(hhmm(11 * 60 + 59)),
                             q(hhmm(byCount ? 0 : 45)), q(byCount ? 5 : 0), q(d.toString(Qt::ISODate)), q(0)}));
            }
        }
        b.flush();
    }

    // Door d gets terminal 2d-1 for entry and 2d for exit, with id and number equal and address
    // 192.168.1.(100+number). For example, door 3 has terminals 5 and 6 at .105 and .106. At most
    // 63 doors keeps the last address at .226.
    void doors()
    {
        BatchInsert cihaz(m_db,
                          QStringLiteral("insert into cihazlar (id, cihazno, makineno, ipadres, ipport, cihazadi, "
                                         "baglantitipi, aktif)"));
        BatchInsert kapi(m_db, QStringLiteral("insert into kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id)"));
        for (int d = 1; d <= m_o.doors; ++d) {
            for (int side = 0; side < 2; ++side) {
                const int no = 2 * d - 1 + side;
                cihaz.add(
                    tuple({q(no), q(no), q(1), q(QStringLiteral("192.168.1.%1").arg(100 + no)), q(4370),
                           q(QStringLiteral("Kapı %1 %2").arg(d).arg(side == 0 ? "Giriş" : "Çıkış")), q(1), q(1)}));
            }
            kapi.add(tuple({q(d), q(QStringLiteral("WC %1").arg(d)), q(2 * d - 1), q(2 * d)}));
        }
        cihaz.flush();
        kapi.flush();
    }

    // Several visits a day per person between 07:30 and 18:30, inserted day by day in
    // the order of their entry, as the terminals would have written them: mostly
    // closed by an exit pass, some closed by the system, a few refused, a few exits
    // without an entry and now and then a visit left open at the end of the day.
    void records()
    {
        // Quoted texts made once: every time of day, the door numbers, the codes.
        std::vector<QString> times(24 * 60);
        // Every time text is quoted once here and looked up by minute. The later entry+20 and
        // exit-20 lookups stay within 0 to 1439, since visits start between 07:30 and 18:30.
        for (int m = 0; m < 24 * 60; ++m)
            times[m] = q(hhmm(m));
        const QString none = q(QString());
        // Quoted numbers 0 to 255 are reused for flags, message codes and door numbers. Door
        // numbers index this list, which the 63-door limit keeps in range.
        std::vector<QString> small(256);
        for (int i = 0; i < 256; ++i)
            small[i] = q(i);
        // Person numbers start at 1, so index 0 stays unused.
        std::vector<QString> persons(m_o.persons + 1), cards(m_o.persons + 1);
        for (int p = 1; p <= m_o.persons; ++p) {
            persons[p] = q(p);
            cards[p] = q(cardOf(p, m_o.persons));
        }

        // A visit keeps its entry minute and person so that the day's rows can be sorted before
        // they are inserted.
        struct Row
        {
            int minute;
            int person;
            QString text;
        };
        std::vector<Row> day;
        BatchInsert b(m_db,
                      QStringLiteral("insert into personel_giriscikis (personel_id, kartno, tarih, giris_saat, "
                                     "cikis_saat, giris_izin, cihaz, kapi, cikisvarmi, ellegiris, ellecikis, mesaj)"));
        // Visits start from 07:30 within an 11-hour span.
        const int from = 7 * 60 + 30, span = 11 * 60;
        for (QDate d = m_o.firstRecordDay(); d <= m_o.end; d = d.addDays(1)) {
            const QString date = q(d.toString(Qt::ISODate));
            day.clear();
            for (int p = 1; p <= m_o.persons; ++p) {
                // Seeding by person and Julian day makes a person's day the same whatever the
                // number of persons or days around it.
                Rng r = rngFor(3, p, d.toJulianDay());
                const int type = dayTypeOf(groupOf(p), d);
                // Draws visits-1 to visits+1 visits. For example, visits 3 gives 2 to 4, visits 1
                // gives 0 to 2, and visits 0 gives none.
                const int count = m_o.visits <= 0 ? 0 : std::max(0, m_o.visits - 1 + r.below(3));
                for (int v = 0; v < count; ++v) {
                    // The span is split into count equal slots, and each entry falls in the first
                    // slot-16 minutes of its own slot. The exit follows 2 to 14 minutes later. For
                    // example, count 3 gives 220-minute slots, and the second visit enters between
                    // 11:10 and 14:33.
                    const int slot = span / count;
                    const int entry = from + v * slot + r.below(std::max(1, slot - 16));
                    const int exit = entry + 2 + r.below(13);
                    const int kapi = 1 + r.below(m_o.doors);
                    // Entries that fall inside a break of the person's day type get message 9, and
                    // all others get 7.
                    const int mesaj = inBreak(type, entry) ? 9 : 7;
                    // The draw picks how the row is written. 0-1 give no exit, izin 0, not closed
                    // and message 1. 2-3 mark entry and exit as manual, with the entry put 20
                    // minutes before the exit, and message 10. 4-7 mark a manual exit 20 minutes
                    // after the entry. 8, on the last visit only, leaves the exit empty and not
                    // closed. All other draws give a normal closed row.
                    const int kind = r.below(100);
                    // giris, cikis, giris_izin, cikisvarmi, ellegiris, ellecikis, mesaj
                    QString g = times[entry], c = times[exit];
                    int izin = 1, closed = 1, elleG = 0, elleC = 0, m = mesaj;
                    if (kind < 2) {
                        c = none;
                        izin = 0;
                        closed = 0;
                        m = 1;
                    } else if (kind < 4) {
                        g = times[std::max(0, exit - 20)];
                        elleG = elleC = 1;
                        m = 10;
                    } else if (kind < 8) {
                        c = times[entry + 20];
                        elleC = 1;
                    } else if (kind < 9 && v == count - 1) {
                        c = none;
                        closed = 0;
                    }
                    day.push_back({entry, p,
                                   tuple({persons[p], cards[p], date, g, c, small[izin], none, small[kapi],
                                          small[closed], small[elleG], small[elleC], small[m]})});
                }
            }
            // Sorts by entry minute and then person, so each day's rows go in as the terminals
            // would have written them.
            std::sort(day.begin(), day.end(), [](const Row &a, const Row &b) {
                return a.minute != b.minute ? a.minute < b.minute : a.person < b.person;
            });
            for (const Row &row : day)
                b.add(row.text);
        }
        b.flush();
        // Saves the number of entry/exit rows written. generate() stores it as the "records"
        // marker and prints it.
        m_records = b.rows();
    }

public:
    qint64 m_records = 0;

private:
    QSqlDatabase &m_db;
    const Options &m_o;
};

// Gives an empty text when the marker is absent.
QString marker(SqlSession &s, const QString &name)
{
    const SqlRows r = s.select(
        QStringLiteral("select value from %1 where name=%2").arg(QLatin1String(kMarkerTable), sql::quote(name)));
    return r.isEmpty() ? QString() : r.value(0, 0).toString();
}

bool hasMarkerTable(SqlSession &s)
{
    return !s.select(QStringLiteral("show tables like %1").arg(sql::quote(QLatin1String(kMarkerTable)))).isEmpty();
}

// Prints the message with the program's name and returns 1. Option errors in main return 2
// themselves.
int fail(const QString &message)
{
    err() << "sorvani-bench-gen: " << message << Qt::endl;
    return 1;
}

int generate(const Options &o)
{
    {
        // Connects without a database first so that the database can be created. The session's
        // scope closes before the connection named gen_server is closed.
        ConnectionParams server = o.conn;
        server.database.clear();
        {
            SqlSession s(Database::open(server, QStringLiteral("gen_server")));
            s.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci")
                       .arg(o.conn.database));
        }
        Database::close(QStringLiteral("gen_server"));
    }
    QSqlDatabase db = Database::open(o.conn, QStringLiteral("gen"));
    SqlSession s(db);
    const bool ours = hasMarkerTable(s);

    // Reuse requires the marker table, identical parameters and complete=1. complete is written
    // last, so an interrupted run is never reused.
    if (o.reuse && ours && marker(s, QStringLiteral("parameters")) == o.describe()
        && marker(s, QStringLiteral("complete")) == QLatin1String("1")) {
        // Back to the generated state: passes that benchmarks judged after the
        // history's end go, and so does the movement log.
        const qint64 removed = s.execAffected(QStringLiteral("delete from personel_giriscikis where tarih>%1")
                                                  .arg(sql::quote(o.end.toString(Qt::ISODate))));
        s.exec(QStringLiteral("truncate hareketler"));
        out() << "reusing " << o.conn.database << " (" << o.describe() << ", " << marker(s, QStringLiteral("records"))
              << " entry/exit records";
        if (removed > 0)
            out() << ", " << removed << " later records removed";
        out() << ")" << Qt::endl;
        return 0;
    }

    // Data another tool made, meaning no marker table and persons present, is left alone unless
    // --force is given. Otherwise every schema table is dropped and made again. The marker table
    // is emptied below rather than dropped.
    if (Schema::hasAnyTable(s)) {
        if (!ours && !o.force
            && s.select(QStringLiteral("select count(*) from personel_kartlari")).value(0, 0).toLongLong() > 0)
            return fail(QStringLiteral("database %1 holds personnel that this generator did not make; "
                                       "use --force to replace its data")
                            .arg(o.conn.database));
        // Made afresh, so that the tables have the current columns and keys.
        for (const QString &t : Schema::tables())
            s.exec(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(t));
    }
    Schema::create(s);

    QElapsedTimer total;
    total.start();
    out() << "generating " << o.conn.database << " (" << o.describe() << ")" << Qt::endl;
    s.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (name varchar(40) NOT NULL, value varchar(200) NOT NULL, "
                          "PRIMARY KEY (name)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
               .arg(QLatin1String(kMarkerTable)));
    // Clearing the markers before generating leaves no complete marker if the run fails midway.
    s.exec(QStringLiteral("delete from %1").arg(QLatin1String(kMarkerTable)));

    Generator g(db, o);
    g.run();
    // Only %1 is filled now. The %2 and %3 stay for each insert below.
    const QString insert
        = QStringLiteral("insert into %1 (name, value) values (%2, %3)").arg(QLatin1String(kMarkerTable));
    s.exec(insert.arg(sql::quote(QStringLiteral("parameters")), sql::quote(o.describe())));
    s.exec(insert.arg(sql::quote(QStringLiteral("records")), sql::quote(g.m_records)));
    // complete is written after everything else, as the last step of a finished run.
    s.exec(insert.arg(sql::quote(QStringLiteral("complete")), sql::quote(1)));
    out() << "done: " << g.m_records << " entry/exit records in " << total.elapsed() / 1000.0 << " s" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorvani-bench-gen"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Fills a database with deterministic benchmark data: persons with cards, groups, three day types "
        "(windows by count and by time, breaks), a calendar plan for a year, personal exceptions, doors "
        "with entry and exit terminals, and DAYS days of entry/exit records ending on END. A database "
        "with none of the system's tables is created at the current schema. Without --reuse the "
        "generated tables are emptied and filled again; a database holding personnel that the "
        "generator did not make is left alone unless --force is given."));
    p.addHelpOption();
    // The port default comes from SORVANI_DB_PORT if it is set, else 3391. It is checked like any
    // other number below.
    const QString defaultPort = qEnvironmentVariableIsSet("SORVANI_DB_PORT") ? qEnvironmentVariable("SORVANI_DB_PORT")
                                                                             : QStringLiteral("3391");
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Database host (127.0.0.1)."),
                                    QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port ($SORVANI_DB_PORT, else 3391)."),
                                  QStringLiteral("PORT"), defaultPort);
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User (root)."), QStringLiteral("USER"),
                                  QStringLiteral("root"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password (vuq)."),
                                      QStringLiteral("PASSWORD"), QStringLiteral("vuq"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Database, created when missing (bench)."), QStringLiteral("NAME"),
                                      QStringLiteral("bench"));
    const QCommandLineOption persons(QStringLiteral("persons"), QStringLiteral("Number of persons (2000)."),
                                     QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption groups(QStringLiteral("groups"), QStringLiteral("Number of groups (4)."),
                                    QStringLiteral("G"), QStringLiteral("4"));
    const QCommandLineOption doors(QStringLiteral("doors"),
                                   QStringLiteral("Number of doors, each with an entry terminal 2d-1 and an exit "
                                                  "terminal 2d (4)."),
                                   QStringLiteral("D"), QStringLiteral("4"));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("Year of the calendar plans (2024)."),
                                  QStringLiteral("YEAR"), QStringLiteral("2024"));
    const QCommandLineOption days(QStringLiteral("days"),
                                  QStringLiteral("Days of entry/exit records, ending on END (365)."),
                                  QStringLiteral("DAYS"), QStringLiteral("365"));
    const QCommandLineOption end(QStringLiteral("end"),
                                 QStringLiteral("Last day of the records, yyyy-mm-dd (the last day of YEAR)."),
                                 QStringLiteral("END"));
    const QCommandLineOption visits(QStringLiteral("visits"),
                                    QStringLiteral("Average visits per person and day, each day V-1 to V+1 (3)."),
                                    QStringLiteral("V"), QStringLiteral("3"));
    const QCommandLineOption reuse(QStringLiteral("reuse"),
                                   QStringLiteral("Keep the database when it already holds data generated with the "
                                                  "same options; records dated after END and the movement log are "
                                                  "removed so that it is as generated."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Replace the data of a database that this generator did not fill."));
    p.addOptions(
        {server, port, user, password, database, persons, groups, doors, year, days, end, visits, reuse, force});
    p.process(app);

    Options o;
    // Parses an option as a whole number of at least min, or prints why it fails and returns
    // false. The chain below stops at the first failure, so only one error is printed.
    const auto number = [&](const QCommandLineOption &opt, int min, int *target) {
        bool ok = false;
        const int v = p.value(opt).toInt(&ok);
        if (!ok || v < min) {
            fail(QStringLiteral("--%1 needs a whole number of at least %2, not '%3'")
                     .arg(opt.names().first())
                     .arg(min)
                     .arg(p.value(opt)));
            return false;
        }
        *target = v;
        return true;
    };
    // The minimums are 1 for port, persons, groups and doors, 1900 for year, and 0 for days and
    // visits.
    if (!number(port, 1, &o.conn.port) || !number(persons, 1, &o.persons) || !number(groups, 1, &o.groups)
        || !number(doors, 1, &o.doors) || !number(year, 1900, &o.year) || !number(days, 0, &o.days)
        || !number(visits, 0, &o.visits))
        return 2;
    if (o.doors > 63) {
        fail(QStringLiteral("--doors: at most 63 doors (terminal numbers must fit the movement log)"));
        return 2;
    }
    o.conn.server = p.value(server);
    o.conn.user = p.value(user);
    o.conn.password = p.value(password);
    o.conn.database = p.value(database);
    // Without --end the history ends on December 31 of the chosen year.
    o.end = p.isSet(end) ? QDate::fromString(p.value(end), Qt::ISODate) : QDate(o.year, 12, 31);
    if (!o.end.isValid()) {
        fail(QStringLiteral("--end needs a date yyyy-mm-dd, not '%1'").arg(p.value(end)));
        return 2;
    }
    o.reuse = p.isSet(reuse);
    o.force = p.isSet(force);

    // Only DbError is caught here. Its message is printed with up to 200 characters of the failing
    // SQL.
    try {
        return generate(o);
    } catch (const DbError &e) {
        return fail(e.text() + (e.sql().isEmpty() ? QString() : QStringLiteral(" (in: %1)").arg(e.sql().left(200))));
    }
}
