#pragma once

#include <QHash>
#include <QIdentityProxyModel>

class DataSet;
class SqlSession;

// The live view of the movement log `hareketler`.
namespace HareketGunlugu {

// One refresh tick: re-reads the log, and when it then holds more rows than `limit`
// deletes the `sayi` oldest and re-reads again. Throws DbError.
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

    // Reads the terminal and door names again.
    void lookupsYenile();
    // Whether the source column is one of the grid's.
    bool gorunur(int column) const;
    QString sutunAdi(int column) const { return sutun(column); }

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
};
