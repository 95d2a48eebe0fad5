/*
 * Passes only the source rows that a replaceable std::function accepts; child rows and an empty
 * test pass everything.
 */
#include "satirfiltresi.h"

SatirFiltresi::SatirFiltresi(QObject *parent)
    : QSortFilterProxyModel(parent)
{}

void SatirFiltresi::setKosul(Kosul kosul)
{
    m_kosul = std::move(kosul);
    invalidateFilter();
}

bool SatirFiltresi::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return sourceParent.isValid() || !m_kosul || m_kosul(*sourceModel(), sourceRow);
}
