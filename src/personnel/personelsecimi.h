#pragma once

#include <QSqlQueryModel>
#include <QStringList>

class SatirFiltresi;

// The selection's filter: a card-number range (compared as text, character by
// character, used only when both ends are given) and, per code, the ticked values
// (none ticked: any value).
struct SecimKosullari
{
    QString kartindan;
    QString kartina;
    QStringList departmanlar;
    QStringList sirketler;
    QStringList bolumler;
    QStringList gruplar;
};

// What the personnel selection hands back.
struct SecimSonucu
{
    QString idlistesi;
    QString kartlistesi;
};

// The personnel selection without its window: every card read once, ordered by card
// number, and filtered in memory as the conditions change.
class PersonelSecimi : public QObject
{
    Q_OBJECT
public:
    // Columns of liste() (and of the grid over it).
    enum Sutun { Id, Kartno, Adi, Soyadi, SirketKod, BolumKod, DepartmanKod, HesapKod };

    explicit PersonelSecimi(QObject *parent = nullptr);

    // Reads every card; throws DbError.
    void yukle(const QSqlDatabase &db);

    // The cards that the conditions let through, in card-number order.
    SatirFiltresi *liste() const { return m_filtre; }
    const SecimKosullari &kosullar() const { return m_kosullar; }
    void setKosullar(const SecimKosullari &kosullar);

    // A double click on the shown row: the range becomes this one card, or, when it
    // already is, goes away.
    void ciftTik(int satir);

    // The results from the shown rows: with two or more of them selected, the
    // selection becomes the filter first (exactly those cards, in card-number order).
    SecimSonucu sonuc(const QList<int> &seciliSatirlar);

    // The card numbers, for the range choices.
    QStringList kartnolar() const;

Q_SIGNALS:
    void kosullarDegisti();

private:
    QSqlQueryModel m_kartlar;
    SatirFiltresi *m_filtre;
    SecimKosullari m_kosullar;
};
