#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QVector>

#include <optional>

class DataSet;
class SqlSession;

// When a person was in which group: the rows of `personel_grup_gecmisi`, each saying from
// which date a group holds for a card. The door asks only the card's `hesap_kod` (today's
// group); the deduction computation prices each day with the group of that day, so a
// move to another group does not reprice the days before it.
//
// A card without rows has been in its group for every day: that is how every card of an
// older database stands, and how the past was priced until now. The first change of a
// card therefore first writes the group it leaves as holding from the earliest date, so
// that the days before the change keep it.
//
// From the latest row on, the card's own group holds: a group set past the history
// (from the SQL console, or by an older program on the same database) then counts from
// the last recorded change, as before, rather than a recorded group the door no longer
// uses.
class GrupGecmisi
{
public:
    // The date from which the group a card leaves at its first recorded change holds.
    static const QDate kIlkTarih; // 1000-01-01

    // A card's group changes from `eski` to `yeni` on `tarih`: writes the change (nothing
    // when the groups are the same). A second change on the same date replaces the first.
    // Groups are compared as the server reads them: NULL, "" and 0 are no group.
    static void kaydet(SqlSession &s, qint64 personelId, const QVariant &eski, const QVariant &yeni,
                       const QDate &tarih);

    // Puts a card into `grup` from `tarih` on and writes the change, in one transaction
    // where the tables allow it (the card first, so a failure leaves no change recorded
    // that did not happen). Returns the group the card leaves (NULL when it had none), or
    // nothing when no card has the id. Throws DbError.
    static std::optional<QVariant> grubuDegistir(SqlSession &s, qint64 personelId, qint64 grup, const QDate &tarih);

    // Stores the pending changes of a card data set (`personel_kartlari`) and writes the
    // group changes among them, dated `tarih`: the groups of the changed cards are read
    // before the store and after it, also after a store the database refused part of.
    // Throws DbError.
    static void kartlariKaydet(SqlSession &s, DataSet &kartlar, const QDate &tarih);

    // The whole history of the given cards: whether a day lies before a card's latest
    // change depends on rows after it too.
    static GrupGecmisi oku(SqlSession &s, const QList<qint64> &personelIdleri);

    // The group of a card on a day: the latest change on or before it, or `kartGrubu`
    // (the card's `hesap_kod`) when the card has no change on or before it, or the day
    // lies on or after its latest change.
    qint64 grup(qint64 personelId, const QDate &gun, qint64 kartGrubu) const;

    // Every group the history names for the cards (to read their plans).
    QList<qint64> gruplar() const;

    // Adds a row as read (for building a history without a database).
    void ekle(qint64 personelId, const QDate &tarih, qint64 grup);

private:
    struct Degisiklik
    {
        QDate tarih;
        qint64 grup = 0;
    };
    QHash<qint64, QVector<Degisiklik>> m_kartlar; // each card's changes, by date
};
