#include "deductioncomputation.h"

#include "grupgecmisi.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"
#include "ziyaret.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Person-days whose visits one statement reads (200 persons over a month), and rows one
// insert writes: large enough that statements are few, small enough that a statement
// stays well below the server's packet limit, memory stays small and the user interface
// is never held for long.
constexpr int kPersonDaysPerRead = 200 * 31;
constexpr int kRowsPerInsert = 1000;
constexpr qint64 kNoPlan = LLONG_MIN;

const QString kAll = QStringLiteral("Tümü");

// A number column as the server compares it with a quoted text: "" and NULL are 0.
qint64 number(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

std::optional<int> minutes(const QVariant &seconds)
{
    if (seconds.isNull())
        return std::nullopt;
    return int(seconds.toLongLong() / 60); // seconds dropped, also before midnight
}

int minutesOrZero(const QVariant &seconds)
{
    return minutes(seconds).value_or(0);
}

QString inList(const QList<qint64> &values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    for (qint64 v : values)
        quoted << sql::quote(v);
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString timeOrNull(const std::optional<int> &m)
{
    return m ? sql::quote(deductiontext::timeOfDay(*m)) : QStringLiteral("NULL");
}

// The plans of the groups in the period and the rules of the day types they name.
class PeriodRules
{
public:
    PeriodRules(SqlSession &s, const QList<qint64> &groups, const QDate &start, int days)
        : m_days(days)
    {
        const QString from = sql::quote(TarihMetni(start));
        const QString to = sql::quote(TarihMetni(start.addDays(days - 1)));
        // Several plan rows of a group and date: the first in the order of the key on
        // group, date and day type.
        const SqlRows plans = s.select(QStringLiteral("select grup_id, datediff(tarih, %1), gun_id from plan "
                                                      "where grup_id in %2 and tarih between %1 and %3 "
                                                      "order by grup_id, tarih, gun_id, id")
                                           .arg(from, inList(groups), to));
        QSet<qint64> dayTypes;
        for (int i = 0; i < plans.size(); ++i) {
            QVector<qint64> &days = m_plans[plans.value(i, 0).toLongLong()];
            if (days.isEmpty())
                days.fill(kNoPlan, m_days);
            const int day = plans.value(i, 1).toInt();
            if (days[day] == kNoPlan) {
                days[day] = number(plans.value(i, 2));
                dayTypes.insert(days[day]);
            }
        }
        if (dayTypes.isEmpty())
            return;
        const QString ids = inList(dayTypes.values());
        const SqlRows windows = s.select(
            QStringLiteral("select gun_id, tip, time_to_sec(basla), time_to_sec(bitis), time_to_sec(sure), "
                           "giris_sayisi from gun_detay where gun_id in %1 order by gun_id, basla, bitis, id")
                .arg(ids));
        for (int i = 0; i < windows.size(); ++i) {
            // One that runs past midnight counts as its two parts, as the door judged it.
            const TimeWindow w = windowOf(windows, i, 1);
            for (const Aralik &parca : geceParcalari({w.basla, w.bitis})) {
                TimeWindow p = w;
                p.basla = parca.basla;
                p.bitis = parca.bitis;
                m_rules[windows.value(i, 0).toLongLong()].windows << p;
            }
        }
        const SqlRows breaks
            = s.select(QStringLiteral("select gun_id, time_to_sec(basla), time_to_sec(bitis) from mola "
                                      "where gun_id in %1 order by gun_id, basla, id")
                           .arg(ids));
        for (int i = 0; i < breaks.size(); ++i)
            m_rules[breaks.value(i, 0).toLongLong()].breaks
                << Break{minutesOrZero(breaks.value(i, 1)), minutesOrZero(breaks.value(i, 2))};
    }

    static TimeWindow windowOf(const SqlRows &rows, int row, int first)
    {
        return TimeWindow{int(number(rows.value(row, first))), minutesOrZero(rows.value(row, first + 1)),
                          minutesOrZero(rows.value(row, first + 2)), minutesOrZero(rows.value(row, first + 3)),
                          int(number(rows.value(row, first + 4)))};
    }

    // The rules of a group's day; `personal` windows replace the day type's.
    DayRules rules(qint64 group, int day, const QVector<TimeWindow> &personal) const
    {
        const auto plan = m_plans.constFind(group);
        if (plan == m_plans.constEnd() || plan->at(day) == kNoPlan)
            return {};
        DayRules r = m_rules.value(plan->at(day));
        if (!personal.isEmpty())
            r.windows = personal;
        return r;
    }

private:
    int m_days;
    QHash<qint64, QVector<qint64>> m_plans; // group → day type of each day of the period
    QHash<qint64, DayRules> m_rules;        // day type → its breaks and windows
};

// The allowed visits and personal windows of some persons in the period, in the order
// of person and day.
struct PersonDays
{
    struct Day
    {
        int day = 0;
        QVector<Visit> visits;
        QVector<TimeWindow> personal;
    };

    QHash<qint64, QVector<Day>> days;

    PersonDays(SqlSession &s, const QList<qint64> &persons, const QDate &start, int dayCount)
    {
        const QString from = sql::quote(TarihMetni(start));
        const QString to = sql::quote(TarihMetni(start.addDays(dayCount - 1)));
        const QString ids = inList(persons);
        // In the order of the key on person, date and entry, as the server returns a
        // day's visits; computeDay orders them by entry minute keeping that order.
        const SqlRows visits = s.select(
            QStringLiteral("select personel_id, datediff(tarih, %1), time_to_sec(giris_saat), time_to_sec(cikis_saat), "
                           "mesaj from personel_giriscikis where personel_id in %2 and tarih between %1 and %3 "
                           "and giris_izin=1 order by personel_id, tarih, giris_saat, id")
                .arg(from, ids, to));
        for (int i = 0; i < visits.size(); ++i) {
            Day &d = dayOf(visits.value(i, 0).toLongLong(), visits.value(i, 1).toInt());
            d.visits << Visit{minutes(visits.value(i, 2)), minutes(visits.value(i, 3)), visits.value(i, 4).toInt()};
        }
        const SqlRows personal = s.select(
            QStringLiteral("select personel_id, datediff(tarih, %1), tip, time_to_sec(basla), time_to_sec(bitis), "
                           "time_to_sec(sure), giris_sayisi from ozel_plan where personel_id in %2 "
                           "and tarih between %1 and %3 order by personel_id, tarih, basla, id")
                .arg(from, ids, to));
        for (int i = 0; i < personal.size(); ++i) {
            const qint64 person = personal.value(i, 0).toLongLong();
            const int day = personal.value(i, 1).toInt();
            // Only days with visits matter.
            auto it = days.find(person);
            if (it == days.end())
                continue;
            for (Day &d : *it) {
                if (d.day == day)
                    d.personal << PeriodRules::windowOf(personal, i, 2);
            }
        }
    }

private:
    Day &dayOf(qint64 person, int day)
    {
        QVector<Day> &list = days[person];
        if (list.isEmpty() || list.last().day != day)
            list << Day{day, {}, {}};
        return list.last();
    }
};

// Collects result rows and card totals and writes them with few statements.
class ResultWriter
{
public:
    ResultWriter(SqlSession &s, DeductionComputation::Variant variant)
        : m_session(s)
        , m_variant(variant)
    {}

    void addRow(const TPersonelItem &p, const QDate &day, const VisitResult &r)
    {
        // A negative counted time (an exit before the entry) is shown by its size; the
        // length in `suresay` keeps the sign.
        const int t = std::abs(r.counted);
        // Hours, minutes and seconds of the visit itself: a length, not a time of day.
        const QString countedTime = QString::asprintf("%2.2d:%2.2d:00", t / 60, t % 60);
        const QString excess = deductiontext::timeOfDay(r.excess);
        QString counted, amount;
        if (m_variant == DeductionComputation::Report) {
            counted = QString::number(t);
            amount = deductiontext::amount(r.amount, 5);
        } else {
            // Counted or not, and the amount as a value.
            counted = r.kind == VisitResult::InBreak ? QStringLiteral("0") : QStringLiteral("1");
            amount = deductiontext::exactAmount(r.amount);
        }
        m_rows += m_rowCount ? QStringLiteral(",\n(") : QStringLiteral("(");
        m_rows += QStringList{sql::quote(p.id),     sql::quote(p.kartno), sql::quote(TarihMetni(day)),
                              timeOrNull(r.entry),  timeOrNull(r.exit),   sql::quote(1),
                              timeOrNull(r.length), sql::quote(counted),  sql::quote(countedTime),
                              sql::quote(excess),   sql::quote(amount),   sql::quote(r.mesaj)}
                      .join(QStringLiteral(", "));
        m_rows += QLatin1Char(')');
        if (++m_rowCount >= kRowsPerInsert)
            writeRows();
    }

    void addTotals(const TPersonelItem &p, const DeductionTotals &t)
    {
        const QString amount = m_variant == DeductionComputation::Report ? deductiontext::amount(t.amount, 4)
                                                                         : deductiontext::exactAmount(t.amount);
        // The last computation of a person listed twice wins, as when written one by one.
        m_totals.insert(p.id, {amount, deductiontext::timeOfDay(t.excess)});
        if (!m_totalsOrder.contains(p.id))
            m_totalsOrder << p.id;
    }

    void flush()
    {
        writeRows();
        writeTotals();
    }

private:
    void writeRows()
    {
        if (!m_rowCount)
            return;
        m_session.execAffected(
            QStringLiteral("insert into hesapsonuc (personel_id, kartno, tarih, giris_saat, cikis_saat, "
                           "girissay, suresay, girishesap, surehesap, sureasimi, kesinti, mesaj) "
                           "values ")
            + m_rows);
        m_rows.clear();
        m_rowCount = 0;
    }

    // One update for many cards; only the cards listed, and only those that still exist.
    void writeTotals()
    {
        if (m_totalsOrder.isEmpty())
            return;
        QString amounts, times, ids;
        for (const QString &id : std::as_const(m_totalsOrder)) {
            const QPair<QString, QString> &t = m_totals[id];
            amounts += QStringLiteral(" when %1 then %2").arg(sql::quote(id), sql::quote(t.first));
            times += QStringLiteral(" when %1 then %2").arg(sql::quote(id), sql::quote(t.second));
            ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + sql::quote(id);
        }
        m_session.execAffected(QStringLiteral("update personel_kartlari set toplamkesinti=case id%1 end, "
                                              "kesintisuresi=case id%2 end where id in (%3)")
                                   .arg(amounts, times, ids));
        m_totals.clear();
        m_totalsOrder.clear();
    }

    SqlSession &m_session;
    DeductionComputation::Variant m_variant;
    QString m_rows;
    int m_rowCount = 0;
    QHash<QString, QPair<QString, QString>> m_totals; // id → amount, excess time
    QStringList m_totalsOrder;
};

qint64 groupOf(const TPersonelItem &p)
{
    return p.hesap_kod.trimmed().toLongLong(); // "" reads as group 0, as the server does
}

} // namespace

QVector<TPersonelItem> readPersonnel(SqlSession &session, const QString &selection)
{
    const QString filter = selection == kAll ? QString() : QStringLiteral(" where (id in %1) ").arg(selection);
    const SqlRows rows = session.select(
        QStringLiteral("select id, kartno, hesap_kod, saatucreti_1  from personel_kartlari %1 order by id")
            .arg(filter));
    QVector<TPersonelItem> persons;
    persons.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        persons << TPersonelItem{rows.value(i, 0).toString(), rows.value(i, 1).toString(), rows.value(i, 2).toString(),
                                 rows.value(i, 3).toDouble() / 60.0};
    return persons;
}

DeductionComputation::DeductionComputation(SqlSession &session, const DeductionSettings &settings)
    : m_session(session)
    , m_settings(settings)
{}

void DeductionComputation::HesapGunluk(const TPersonelItem &person, const QDate &day)
{
    run(Report, {person}, day, day, false, false, {}, nullptr);
}

void DeductionComputation::HesapKisi(const TPersonelItem &person, const QDate &start, const QDate &end)
{
    run(Report, {person}, start, end, true, false, {}, nullptr);
}

void DeductionComputation::PuantajGunluk(const TPersonelItem &person, const QDate &day)
{
    run(Transfer, {person}, day, day, false, false, {}, nullptr);
}

void DeductionComputation::PuantajKisi(const TPersonelItem &person, const QDate &start, const QDate &end)
{
    run(Transfer, {person}, start, end, true, false, {}, nullptr);
}

QVector<DeductionTotals> DeductionComputation::computePersons(Variant variant, const QVector<TPersonelItem> &persons,
                                                              const QDate &start, const QDate &end,
                                                              const std::function<bool(int)> &afterPerson)
{
    QVector<DeductionTotals> out;
    run(variant, persons, start, end, true, true, afterPerson, &out);
    return out;
}

void DeductionComputation::run(Variant variant, const QVector<TPersonelItem> &persons, const QDate &start,
                               const QDate &end, bool writeTotals, bool totalsPerPerson,
                               const std::function<bool(int)> &afterPerson, QVector<DeductionTotals> *personTotals)
{
    // No day when the end lies before the start; the totals are written all the same.
    const int dayCount = start.isValid() && end.isValid() ? std::max<qint64>(0, start.daysTo(end) + 1) : 0;
    std::optional<PeriodRules> rules;
    GrupGecmisi history;
    if (dayCount > 0 && !persons.isEmpty()) {
        // Each day is priced with the group the person was in on that day.
        QSet<qint64> ids;
        for (const TPersonelItem &p : persons)
            ids.insert(p.id.toLongLong());
        history = GrupGecmisi::oku(m_session, ids.values());
        QSet<qint64> groups;
        for (const TPersonelItem &p : persons)
            groups.insert(groupOf(p));
        for (qint64 g : history.gruplar())
            groups.insert(g);
        rules.emplace(m_session, groups.values(), start, dayCount);
    }

    ResultWriter writer(m_session, variant);
    const int personsPerRead = std::clamp(kPersonDaysPerRead / std::max(1, dayCount), 1, 200);
    for (int first = 0; first < persons.size(); first += personsPerRead) {
        const int last = std::min<int>(persons.size(), first + personsPerRead);
        std::optional<PersonDays> chunk;
        if (dayCount > 0) {
            QSet<qint64> ids;
            for (int i = first; i < last; ++i)
                ids.insert(persons[i].id.toLongLong());
            chunk.emplace(m_session, ids.values(), start, dayCount);
        }
        for (int i = first; i < last; ++i) {
            const TPersonelItem &p = persons[i];
            if (totalsPerPerson)
                totals = {};
            if (chunk) {
                const qint64 id = p.id.toLongLong();
                const qint64 cardGroup = groupOf(p);
                for (const PersonDays::Day &d : chunk->days.value(id)) {
                    const QDate date = start.addDays(d.day);
                    const qint64 group = history.grup(id, date, cardGroup);
                    const QVector<VisitResult> results
                        = computeDay(rules->rules(group, d.day, d.personal), d.visits, m_settings, p.dakikaucreti);
                    for (const VisitResult &r : results) {
                        totals.add(r);
                        writer.addRow(p, date, r);
                    }
                }
            }
            if (writeTotals)
                writer.addTotals(p, totals);
            if (personTotals)
                *personTotals << totals;
            if (afterPerson && !afterPerson(i)) {
                writer.flush();
                return;
            }
        }
        writer.flush();
    }
}
