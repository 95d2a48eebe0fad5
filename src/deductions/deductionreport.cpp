/*
 * Keeps deduction rebuilds from overlapping, then rebuilds the result table for the chosen
 * personnel and returns each person with their totals. A process-wide flag is set first, and then
 * a named server lock is taken; both are released together in the lock's destructor. The overload
 * without a lock builds one for the length of the call. The other overload relies on the caller's
 * lock, so the caller can read the results before another run replaces them.
 */
#include "deductionreport.h"

#include "sqlsession.h"

#include <atomic>

namespace {

// exchange lets only the first of two overlapping constructors in this process see false and go on
// to ask the server.
std::atomic_bool g_running{false};

// Named after the database, so runs on other databases of the server go on.
const QString kLockName = QStringLiteral("concat(\"sorvani.kesinti.\", database())");

} // namespace

DeductionsBusy::DeductionsBusy()
    : std::runtime_error(text().toStdString())
{}

QString DeductionsBusy::text()
{
    return QStringLiteral("Kesintiler şu anda başka bir yerde hesaplanıyor. O hesap bitince yeniden deneyiniz.");
}

DeductionRunLock::DeductionRunLock(SqlSession &session)
    : m_session(session)
{
    if (g_running.exchange(true))
        throw DeductionsBusy();
    try {
        // With a timeout of 0, get_lock answers at once; anything but 1 counts as busy, including
        // a null result, which reads as 0.
        const SqlRows r = m_session.select(QStringLiteral("select get_lock(%1, 0)").arg(kLockName));
        if (r.value(0, 0).toInt() != 1)
            throw DeductionsBusy();
    } catch (...) {
        // This also catches the DeductionsBusy thrown just above, so a refused or failed attempt
        // leaves the process flag free for the next run.
        g_running = false;
        throw;
    }
}

DeductionRunLock::~DeductionRunLock()
{
    try {
        m_session.select(QStringLiteral("select release_lock(%1)").arg(kLockName));
    } catch (...) {
        // A lost connection has released it already.
    }
    // The flag is cleared even when the release query threw.
    g_running = false;
}

QVector<PersonDeduction> rebuildDeductions(SqlSession &session, const DeductionSettings &settings,
                                           const QString &selection, const QDate &from, const QDate &to,
                                           const std::function<bool(int, int)> &progress)
{
    const DeductionRunLock lock(session);
    return rebuildDeductions(lock, session, settings, selection, from, to, progress);
}

QVector<PersonDeduction> rebuildDeductions(const DeductionRunLock &, SqlSession &session,
                                           const DeductionSettings &settings, const QString &selection,
                                           const QDate &from, const QDate &to,
                                           const std::function<bool(int, int)> &progress)
{
    // Lower case: on Linux the server tells the letter cases of table names apart.
    session.execAffected(QStringLiteral("truncate hesapsonuc"));
    const QVector<TPersonelItem> persons = readPersonnel(session, selection);
    const int count = int(persons.size());
    QVector<PersonDeduction> out;
    // A caller that stops at 0 gets an empty list, but the table has already been truncated.
    if (progress && !progress(0, count))
        return out;
    DeductionComputation computation(session, settings);
    const QVector<DeductionTotals> totals
        = computation.computePersons(DeductionComputation::Report, persons, from, to,
                                     [&](int index) { return !progress || progress(index + 1, count); });
    out.reserve(totals.size());
    // The loop runs over the totals, so only persons that got totals are returned, each paired
    // with its persons entry by index.
    for (int i = 0; i < totals.size(); ++i)
        out << PersonDeduction{persons[i], totals[i]};
    return out;
}
