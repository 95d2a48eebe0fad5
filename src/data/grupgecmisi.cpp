/*
 * Records and reads, in personel_grup_gecmisi, which group each card was in and when. Every write
 * to that table goes through kaydet, which seeds the group being left on a card's first change and
 * then upserts the new group for the day. grubuDegistir wraps this in a transaction with the card
 * update, and kartlariKaydet works out the changes from database reads taken around a data set's
 * post(). oku loads rows into per-card vectors that ekle keeps sorted by date, and grup answers a
 * day by binary search over them.
 */
#include "grupgecmisi.h"

#include "dataset.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QSet>

#include <algorithm>

// Equals the default of the tarih column in the history table's definition, so a seeded first row
// and a row stored without a date fall on the same day.
const QDate GrupGecmisi::kIlkTarih(1000, 1, 1);

namespace {

// A group as the server compares it with a number: NULL, "" and text are 0.
qint64 grupNo(const QVariant &v)
{
    // Example: NULL, "" and "abc" give 0, and " 12 " gives 12. oku() reads stored groups back by
    // the same rule, so a stored NULL and a stored 0 count as the same group.
    return v.isNull() ? 0 : v.toString().trimmed().toLongLong();
}

} // namespace

void GrupGecmisi::kaydet(SqlSession &s, qint64 personelId, const QVariant &eski, const QVariant &yeni,
                         const QDate &tarih)
{
    if (grupNo(eski) == grupNo(yeni))
        return;
    const QString id = sql::quote(personelId);
    // Seeds the group being left from kIlkTarih only while the card has no history row. Example: a
    // card's first move from 3 to 5 on day D leaves rows (kIlkTarih, 3) and (D, 5).
    s.exec(QStringLiteral("insert into personel_grup_gecmisi (personel_id, hesap_kod, tarih) select %1, %2, %3 "
                          "from dual where not exists (select 1 from personel_grup_gecmisi where personel_id=%1)")
               .arg(id, sql::quote(grupNo(eski)), sql::quote(kIlkTarih.toString(Qt::ISODate))));
    // The unique key on (personel_id, tarih) turns a second change on the same day into an update
    // of that row's group.
    s.exec(QStringLiteral("insert into personel_grup_gecmisi (personel_id, hesap_kod, tarih) values (%1, %2, %3) "
                          "on duplicate key update hesap_kod=values(hesap_kod)")
               .arg(id, sql::quote(grupNo(yeni)), sql::quote(tarih.toString(Qt::ISODate))));
}

std::optional<QVariant> GrupGecmisi::grubuDegistir(SqlSession &s, qint64 personelId, qint64 grup, const QDate &tarih)
{
    const QString id = sql::quote(personelId);
    s.exec(QStringLiteral("START TRANSACTION"));
    try {
        // for update locks the card row until COMMIT or ROLLBACK, so the group read as eski cannot
        // change under a concurrent call before the card is updated.
        const SqlRows kart
            = s.select(QStringLiteral("select hesap_kod from personel_kartlari where id=%1 for update").arg(id));
        if (kart.isEmpty()) {
            s.exec(QStringLiteral("ROLLBACK"));
            return std::nullopt;
        }
        const QVariant eski = kart.value(0, 0);
        s.exec(QStringLiteral("update personel_kartlari set hesap_kod=%1 where id=%2").arg(sql::quote(grup), id));
        kaydet(s, personelId, eski, grup, tarih);
        s.exec(QStringLiteral("COMMIT"));
        return eski;
    } catch (...) {
        // The ROLLBACK's own exception is dropped so that the original error is the one rethrown.
        try {
            s.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The link is gone: the server rolls back by itself.
        }
        throw;
    }
}

void GrupGecmisi::kartlariKaydet(SqlSession &s, DataSet &kartlar, const QDate &tarih)
{
    // Only cards that have an id and a dirty hesap_kod cell are collected; for them both old and
    // new groups come from the database, not from the model.
    const int idSutunu = kartlar.fieldIndex(QStringLiteral("id"));
    const int grupSutunu = kartlar.fieldIndex(QStringLiteral("hesap_kod"));
    QStringList idler;
    for (int r = 0; r < kartlar.rowCount(); ++r) {
        const QVariant id = kartlar.data(kartlar.index(r, idSutunu), Qt::EditRole);
        // A new card has no past to keep: its group holds from the start.
        if (kartlar.isDirty(kartlar.index(r, grupSutunu)) && !id.isNull())
            idler << id.toString();
    }
    if (idler.isEmpty()) {
        kartlar.post();
        return;
    }
    const auto gruplar = [&] {
        QHash<qint64, QVariant> out;
        const SqlRows r = s.select(
            QStringLiteral("select id, hesap_kod from personel_kartlari where id in %1").arg(sql::valueList(idler)));
        for (int i = 0; i < r.size(); ++i)
            out.insert(r.value(i, 0).toLongLong(), r.value(i, 1));
        return out;
    };
    const QHash<qint64, QVariant> eskiler = gruplar();
    // The rows are stored one by one: a row the database refuses leaves those before it
    // stored. What the cards hold afterwards is what changed.
    const auto yaz = [&] {
        const QHash<qint64, QVariant> yeniler = gruplar();
        // A card missing from eskiler gives an empty QVariant, which kaydet counts as group 0.
        for (auto it = yeniler.cbegin(); it != yeniler.cend(); ++it)
            kaydet(s, it.key(), eskiler.value(it.key()), it.value(), tarih);
    };
    try {
        kartlar.post();
    } catch (...) {
        // Even when the store fails partway, the cards it did store get their history before the
        // error goes on.
        yaz();
        throw;
    }
    yaz();
}

GrupGecmisi GrupGecmisi::oku(SqlSession &s, const QList<qint64> &personelIdleri)
{
    GrupGecmisi g;
    if (personelIdleri.isEmpty())
        return g;
    QStringList idler;
    idler.reserve(personelIdleri.size());
    for (qint64 id : personelIdleri)
        idler << QString::number(id);
    const SqlRows r = s.select(QStringLiteral("select personel_id, tarih, hesap_kod from personel_grup_gecmisi "
                                              "where personel_id in %1 order by personel_id, tarih")
                                   .arg(sql::valueList(idler)));
    for (int i = 0; i < r.size(); ++i)
        g.ekle(r.value(i, 0).toLongLong(), r.value(i, 1).toDate(), grupNo(r.value(i, 2)));
    return g;
}

void GrupGecmisi::ekle(qint64 personelId, const QDate &tarih, qint64 grup)
{
    QVector<Degisiklik> &v = m_kartlar[personelId];
    const auto yer
        = std::upper_bound(v.begin(), v.end(), tarih, [](const QDate &t, const Degisiklik &d) { return t < d.tarih; });
    if (yer != v.begin() && (yer - 1)->tarih == tarih)
        (yer - 1)->grup = grup;
    else
        v.insert(yer, Degisiklik{tarih, grup});
}

qint64 GrupGecmisi::grup(qint64 personelId, const QDate &gun, qint64 kartGrubu) const
{
    const auto it = m_kartlar.constFind(personelId);
    if (it == m_kartlar.constEnd())
        return kartGrubu;
    const QVector<Degisiklik> &v = *it;
    const auto sonraki
        = std::upper_bound(v.cbegin(), v.cend(), gun, [](const QDate &t, const Degisiklik &d) { return t < d.tarih; });
    // Before the first change, and from the latest on, the card's own group.
    if (sonraki == v.cbegin() || sonraki == v.cend())
        return kartGrubu;
    // Example: with changes (kIlkTarih, 3) and (D, 5) and card group 5, a day before D finds the D
    // entry as next and returns 3; D or later finds nothing after and returns 5.
    return (sonraki - 1)->grup;
}

QList<qint64> GrupGecmisi::gruplar() const
{
    // The set drops repeats; the returned order is not defined, and 0 appears where a row recorded
    // no group.
    QSet<qint64> out;
    for (const QVector<Degisiklik> &v : m_kartlar) {
        for (const Degisiklik &d : v)
            out.insert(d.grup);
    }
    return out.values();
}
