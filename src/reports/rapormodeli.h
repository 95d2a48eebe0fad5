#pragma once

#include "raportablosu.h"

#include <QAbstractItemModel>

// A report for the grid: its group headings with their rows beneath, each group
// closed by its footer, and the footer row last; read only. The grouping columns are
// not among its columns: their values stand in the headings.
class RaporModeli : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit RaporModeli(QObject *parent = nullptr);

    void setTablo(const RaporTablosu &tablo);
    const RaporTablosu &tablo() const { return m_tablo; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool grupSatiri(const QModelIndex &index) const;

private:
    struct Dugum
    {
        int satir = -1; // in m_tablo.satirlar; -1 for the root
        int ust = -1;   // the parent's node
        int sira = 0;   // the row under the parent
        QVector<int> alt;
    };
    const Dugum &dugum(const QModelIndex &index) const;

    RaporTablosu m_tablo;
    QVector<int> m_sutunlar;   // the model's columns in the table
    QVector<Dugum> m_dugumler; // [0] is the root
};
