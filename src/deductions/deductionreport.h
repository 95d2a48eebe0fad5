#pragma once

#include "deductioncomputation.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>
#include <stdexcept>

class SqlSession;

// Another deduction run works on this database's result table right now.
class DeductionsBusy : public std::runtime_error
{
public:
    DeductionsBusy();
    static QString text();
};

// Keeps two deduction runs from overlapping: both would rebuild the one result table
// and the cards' totals. It holds, for its lifetime, a lock of this program and a lock
// of the server named after the database (so a second program, or a command line
// run, is refused too; the server drops it when the connection ends). Throws
// DeductionsBusy when either is taken.
class DeductionRunLock
{
public:
    explicit DeductionRunLock(SqlSession &session);
    ~DeductionRunLock();
    DeductionRunLock(const DeductionRunLock &) = delete;
    DeductionRunLock &operator=(const DeductionRunLock &) = delete;

private:
    SqlSession &m_session;
};

struct PersonDeduction
{
    TPersonelItem person;
    DeductionTotals totals;
};

// Rebuilds the deduction results that report kinds 0 and 1 show: empties the result
// table, reads the selected cards (`selection` "Tümü" or an `idlistesi`), and runs
// HesapKisi for each from `from` to `to`, each person from totals of zero.
// `progress(done, count)` is called once the persons are known (done 0) and after
// each person; the caller may process pending events in it, and stops the run by
// returning false. Returns the persons computed with their totals. Throws DbError,
// and DeductionsBusy while another run is going on.
QVector<PersonDeduction> rebuildDeductions(SqlSession &session, const DeductionSettings &settings,
                                           const QString &selection, const QDate &from, const QDate &to,
                                           const std::function<bool(int done, int count)> &progress = {});
// The same under a lock the caller holds, so that it reads the results before another
// run can rebuild them.
QVector<PersonDeduction> rebuildDeductions(const DeductionRunLock &held, SqlSession &session,
                                           const DeductionSettings &settings, const QString &selection,
                                           const QDate &from, const QDate &to,
                                           const std::function<bool(int done, int count)> &progress = {});
