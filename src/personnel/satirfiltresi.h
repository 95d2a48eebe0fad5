#pragma once

#include <QSortFilterProxyModel>

#include <functional>

// The rows of a loaded list that a test lets through, in the list's order: filtering
// the rows already read, so that a filter answers each key at once, however many
// cards there are.
class SatirFiltresi : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using Kosul = std::function<bool(const QAbstractItemModel &kaynak, int satir)>;

    explicit SatirFiltresi(QObject *parent = nullptr);

    // An empty test lets every row through.
    void setKosul(Kosul kosul);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Kosul m_kosul;
};
