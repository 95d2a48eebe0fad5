/*
 * Reads every card once into m_kartlar and puts a SatirFiltresi over it, so a condition change
 * reruns a test over rows already in memory instead of querying again. setKosullar is the single
 * place where conditions become the filter's test; yukle, ciftTik and the form's DoFilter all go
 * through it, and each call emits kosullarDegisti. sonuc may replace that test with the selected
 * cards until the next setKosullar.
 */
#include "personelsecimi.h"

#include "dberror.h"
#include "satirfiltresi.h"
#include "sqlliteral.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

PersonelSecimi::PersonelSecimi(QObject *parent)
    : QObject(parent)
    , m_filtre(new SatirFiltresi(this))
{
    m_filtre->setSourceModel(&m_kartlar);
}

void PersonelSecimi::yukle(const QSqlDatabase &db)
{
    m_kartlar.setQuery(QStringLiteral("select id, kartno, adi, soyadi, sirket_kod, bolum_kod, departman_kod, "
                                      "hesap_kod from personel_kartlari order by kartno"),
                       db);
    if (m_kartlar.lastError().isValid())
        throw DbError::fromSqlError(m_kartlar.lastError(), m_kartlar.query().lastQuery());
    // The model fetches in batches; reading all of them lets the filter, rowCount and kartnolar
    // cover every card.
    while (m_kartlar.canFetchMore())
        m_kartlar.fetchMore();
    m_kartlar.setHeaderData(Kartno, Qt::Horizontal, QStringLiteral("Kart No"));
    m_kartlar.setHeaderData(Adi, Qt::Horizontal, QStringLiteral("Adı"));
    m_kartlar.setHeaderData(Soyadi, Qt::Horizontal, QStringLiteral("Soyadı"));
    // Reapplies the kept conditions to the fresh rows; on a first load they are empty and every
    // card passes.
    setKosullar(m_kosullar);
}

void PersonelSecimi::setKosullar(const SecimKosullari &kosullar)
{
    m_kosullar = kosullar;
    // Every condition given must hold; within one code, any ticked value.
    const bool aralik = !kosullar.kartindan.isEmpty() && !kosullar.kartina.isEmpty();
    // The sets are built once per change and copied into the test, so each row costs set lookups
    // only; codes are compared as text.
    const QList<QPair<int, QSet<QString>>> kodlar = {
        {DepartmanKod, QSet<QString>(kosullar.departmanlar.begin(), kosullar.departmanlar.end())},
        {SirketKod, QSet<QString>(kosullar.sirketler.begin(), kosullar.sirketler.end())},
        {BolumKod, QSet<QString>(kosullar.bolumler.begin(), kosullar.bolumler.end())},
        {HesapKod, QSet<QString>(kosullar.gruplar.begin(), kosullar.gruplar.end())},
    };
    m_filtre->setKosul([kosullar, aralik, kodlar](const QAbstractItemModel &m, int satir) {
        if (aralik) {
            const QString kartno = m.index(satir, Kartno).data().toString();
            // Text order, not numeric: with the range "10".."20", "100" passes and "9" does not.
            if (kartno.compare(kosullar.kartindan) < 0 || kartno.compare(kosullar.kartina) > 0)
                return false;
        }
        for (const auto &[sutun, degerler] : kodlar) {
            // An empty set means no ticks for that code, so any value passes.
            if (!degerler.isEmpty() && !degerler.contains(m.index(satir, sutun).data().toString()))
                return false;
        }
        return true;
    });
    Q_EMIT kosullarDegisti();
}

void PersonelSecimi::ciftTik(int satir)
{
    const QString kartno = m_filtre->index(satir, Kartno).data().toString();
    SecimKosullari k = m_kosullar;
    // Example: range "0042".."0042" and a double click on card 0042 clears the range; on card 0050
    // it becomes "0050".."0050".
    if (k.kartindan == kartno && k.kartina == kartno)
        k.kartindan = k.kartina = QString();
    else
        k.kartindan = k.kartina = kartno;
    setKosullar(k);
}

SecimSonucu PersonelSecimi::sonuc(const QList<int> &seciliSatirlar)
{
    if (seciliSatirlar.size() > 1) {
        QSet<QString> secilen;
        for (int satir : seciliSatirlar)
            secilen.insert(m_filtre->index(satir, Kartno).data().toString());
        // Replaces the conditions' test while m_kosullar stays unchanged; the grid now shows only
        // these cards.
        m_filtre->setKosul([secilen](const QAbstractItemModel &m, int satir) {
            return secilen.contains(m.index(satir, Kartno).data().toString());
        });
    }
    QStringList idler;
    QStringList kartnolar;
    for (int satir = 0; satir < m_filtre->rowCount(); ++satir) {
        idler << m_filtre->index(satir, Id).data().toString();
        kartnolar << m_filtre->index(satir, Kartno).data().toString();
    }
    // Both lists follow the filter's row order, so the nth id and the nth card number belong to
    // the same card.
    return {sql::valueList(idler), sql::valueList(kartnolar)};
}

QStringList PersonelSecimi::kartnolar() const
{
    QStringList out;
    // Taken from the unfiltered table, in the query's card-number order.
    out.reserve(m_kartlar.rowCount());
    for (int satir = 0; satir < m_kartlar.rowCount(); ++satir)
        out << m_kartlar.index(satir, Kartno).data().toString();
    return out;
}
