#include "kuralsatirlari.h"

#include "dataset.h"
#include "zaman.h"

QList<Aralik> sureler(const DataSet *ds)
{
    QList<Aralik> out;
    const int basla = ds->fieldIndex(QStringLiteral("basla"));
    const int bitis = ds->fieldIndex(QStringLiteral("bitis"));
    for (int r = 0; r < ds->rowCount(); ++r)
        out.append({dakika(ds->data(ds->index(r, basla))), dakika(ds->data(ds->index(r, bitis)))});
    return out;
}
