#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QPointer>

class DataSet;
class QTableView;
class SqlSession;

// The live view of the movement log `hareketler`.
namespace HareketGunlugu {

// One refresh tick: re-reads the log, and when it then holds more rows than `limit`
// deletes the `sayi` oldest and re-reads again. The view keeps its place (see
// LiveRowKeeper). Throws DbError, also when the server has not answered within
// Tdatalar::kYanitSiniri (the connection is then cut, as lost).
void tazele(DataSet &harekettable, SqlSession &isci, int limit, int sayi);

// Empties the log by dropping and re-creating the table, so that numbering starts
// again at 1, and opens the view again. Throws DbError.
void temizle(DataSet &harekettable, SqlSession &isci);

} // namespace HareketGunlugu

// The movement grid's model: the log's rows with the grid's captions, the terminal
// and door looked up by number, and the pass codes as their texts.
class HareketModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    // The log's columns shown, in order.
    static const QStringList kSutunlar;

    HareketModel(DataSet *harekettable, DataSet *cihaztable, DataSet *kapitable, QObject *parent = nullptr);

    // Reads the terminal and door names again; true when they changed.
    bool lookupsYenile();
    // The texts a text column shows or may show (terminal and door names, the pass
    // codes' texts, the names in the log), to measure it by; empty for the others.
    QStringList ornekler(int column) const;
    // Whether the source column is one of the grid's.
    bool gorunur(int column) const;
    QString sutunAdi(int column) const { return sutun(column); }

    // Whether `gecisdurum` tells a refused pass: the door stays shut for all but an
    // allowed entry (1) and an exit (3).
    static bool reddedildi(int gecisdurum) { return gecisdurum == 2 || gecisdurum == 4 || gecisdurum == 5; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString sutun(int column) const;

    DataSet *m_hareket;
    DataSet *m_cihaz;
    DataSet *m_kapi;
    QHash<int, QString> m_cihazAdi; // cihazno → cihazadi
    QHash<int, QString> m_kapiAdi;  // kapilar.id → kapiadi
    int m_gecisdurum;               // source column of `gecisdurum`
};

// Keeps a live grid's place while its model is read anew (every refresh resets it, and
// trimming removes the oldest rows): the current row and the row at the top stay,
// found again by their id in `idColumn` (ids grow with the rows). A grid that stands at
// its newest row (the last row visible, and it or no row current) follows the rows
// that come instead.
class LiveRowKeeper : public QObject
{
    Q_OBJECT
public:
    LiveRowKeeper(QTableView *view, int idColumn);

private:
    void remember();
    void restore();
    // The first row whose id is `id` or, when `orNext`, greater; -1 for none.
    int rowOf(qint64 id, bool orNext) const;

    QPointer<QTableView> m_view;
    int m_idColumn;
    qint64 m_currentId = -1; // -1: no row current
    qint64 m_topId = -1;
    int m_left = 0; // the horizontal scroll position
    bool m_atNewest = true;
};
