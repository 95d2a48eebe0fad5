#pragma once

#include "deduction.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

class SqlSession;

// The person handed to the computation, built by the caller from the person's card.
struct TPersonelItem
{
    QString id;
    QString kartno;
    QString hesap_kod;       // the card's group; it chooses the calendar plan, except on days
                             // before a recorded change of group (GrupGecmisi)
    double dakikaucreti = 0; // wage per minute: the hourly wage `saatucreti_1` / 60
};

// The cards of a selection, in order of id: `selection` is "Tümü" for every card, or a
// list of ids in double quotes such as ("4","7","12") (the personnel selection's
// `idlistesi`).
QVector<TPersonelItem> readPersonnel(SqlSession &session, const QString &selection);

// The deduction computation over one connection, writing result rows to `hesapsonuc`
// and totals on the card. The report variant (HesapGunluk, HesapKisi) writes the
// counted minutes and the texts the reports read; the transfer variant (PuantajGunluk,
// PuantajKisi) writes the values the payroll transfer reads. A period is read with a
// few statements and its rows written with multi-row inserts; a window that shows
// `hesapsonuctable` or `personeltable` refreshes them after a run.
//
// A failed statement throws DbError and ends the call; rows and totals written before
// stay. A card deleted meanwhile gets no totals, and no other card is touched.
class DeductionComputation
{
public:
    enum Variant { Report, Transfer };

    DeductionComputation(SqlSession &session, const DeductionSettings &settings);

    // The running totals: reset by the caller before a person, added to by every day,
    // written on the card at the end of HesapKisi and PuantajKisi.
    DeductionTotals totals;

    void HesapGunluk(const TPersonelItem &person, const QDate &day);
    void HesapKisi(const TPersonelItem &person, const QDate &start, const QDate &end);
    void PuantajGunluk(const TPersonelItem &person, const QDate &day);
    void PuantajKisi(const TPersonelItem &person, const QDate &start, const QDate &end);

    // The Kisi routine of the variant for every person in order, each from totals of
    // zero, reading and writing many persons per statement. `afterPerson(index)` runs
    // after each person (the rows of a person may still be waiting to be written); when
    // it returns false the run stops there, with everything computed so far written.
    // Returns the totals of the persons computed.
    QVector<DeductionTotals> computePersons(Variant variant, const QVector<TPersonelItem> &persons, const QDate &start,
                                            const QDate &end, const std::function<bool(int index)> &afterPerson = {});

private:
    void run(Variant variant, const QVector<TPersonelItem> &persons, const QDate &start, const QDate &end,
             bool writeTotals, bool totalsPerPerson, const std::function<bool(int)> &afterPerson,
             QVector<DeductionTotals> *personTotals);

    SqlSession &m_session;
    DeductionSettings m_settings;
};
