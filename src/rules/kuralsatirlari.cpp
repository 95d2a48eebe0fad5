/*
 * Reads and edits the time rows of window and break data sets. `sureler` turns each row's `basla`
 * and `bitis` into a range of minutes. `geceyiGecenler` picks the edited rows whose start is after
 * their end. `geceyiBol` splits one such window row in two, `geceBolmeSorusu` builds the question
 * that offers the split, and `geceIzniniReddet` throws for the first such permission row.
 */
#include "kuralsatirlari.h"

#include "dataset.h"
#include "dberror.h"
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

QList<int> geceyiGecenler(DataSet *ds)
{
    const int basla = ds->fieldIndex(QStringLiteral("basla"));
    const int bitis = ds->fieldIndex(QStringLiteral("bitis"));
    QList<int> out;
    const QList<Aralik> a = sureler(ds);
    for (int r = 0; r < a.size(); ++r) {
        // Only rows whose start or end has been edited count; a stored row that is not touched is
        // never reported.
        const bool degisti = ds->isDirty(ds->index(r, basla)) || ds->isDirty(ds->index(r, bitis));
        if (degisti && KuralDenetimi::geceyiGeciyor(a[r]))
            out << r;
    }
    return out;
}

void geceyiBol(DataSet *ds, int row)
{
    const auto deger = [ds, row](const char *sutun) {
        return ds->data(ds->index(row, ds->fieldIndex(QLatin1String(sutun))), Qt::EditRole);
    };
    // Every value is read before `bitis` is overwritten below. For example 22:00–06:00 becomes
    // 22:00–23:59:59 plus a new row 00:00–06:00 with the same `tip`, `sure` and `giris_sayisi`.
    const QVariant tip = deger("tip"), giris = deger("giris_sayisi");
    const QString bitis = dakikaMetni(dakika(deger("bitis"))), sure = dakikaMetni(dakika(deger("sure")));
    // To the last second of the day, so that the minute before midnight is in it too.
    ds->setData(ds->index(row, ds->fieldIndex(QStringLiteral("bitis"))), QStringLiteral("23:59:59"));
    const int yeni = ds->append();
    const auto yaz = [ds, yeni](const char *sutun, const QVariant &v) {
        ds->setData(ds->index(yeni, ds->fieldIndex(QLatin1String(sutun))), v);
    };
    yaz("tip", tip);
    yaz("basla", QStringLiteral("00:00:00"));
    yaz("bitis", bitis);
    yaz("sure", sure);
    yaz("giris_sayisi", giris);
}

QString geceBolmeSorusu(DataSet *ds, int row)
{
    const auto deger = [ds, row](const char *sutun) {
        return ds->data(ds->index(row, ds->fieldIndex(QLatin1String(sutun))), Qt::EditRole);
    };
    return KuralDenetimi::geceBolmeSorusu(sureler(ds).at(row), deger("tip").toInt(), dakika(deger("sure")),
                                          deger("giris_sayisi").toInt());
}

void geceIzniniReddet(DataSet *ds)
{
    const QList<int> satirlar = geceyiGecenler(ds);
    if (satirlar.isEmpty())
        return;
    // Only the first such row is named in the error.
    const int row = satirlar.first();
    const QDate tarih = ds->data(ds->index(row, ds->fieldIndex(QStringLiteral("tarih"))), Qt::EditRole).toDate();
    throw DbError(0, KuralDenetimi::geceIzniReddi(sureler(ds).at(row), tarih));
}
