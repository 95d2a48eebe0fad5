/*
 * Hands out and guards code numbers from 1 to 255 for the company, department and section tables.
 * bosNumara gathers the numbers held by the table, by live and archived cards, and by the caller's
 * reserved list, then returns the lowest unused one. numaralandir wires it into the data set
 * twice: when a row is added in the grid and again just before that row is written. kartSutunu
 * maps a table to its card column, and silmeSorusu counts the cards carrying a code.
 */
#include "kodtablosu.h"

#include "dataset.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <QSet>
#include <QSqlRecord>

namespace KodTablosu {

QString kartSutunu(const QString &tablo)
{
    Q_ASSERT(tablo.startsWith(QLatin1String("kodlar_")));
    // Drops the seven-character "kodlar_" prefix, so "kodlar_bolum" gives "bolum_kod".
    return tablo.mid(7) + QStringLiteral("_kod");
}

int bosNumara(SqlSession &s, const QString &tablo, const QList<int> &ayrilan)
{
    const QString sutun = kartSutunu(tablo);
    // The union merges repeated numbers; the nulls from cards without a code are skipped below.
    const SqlRows r = s.select(QStringLiteral("select id from %1 union select %2 from personel_kartlari union "
                                              "select %2 from silinen_personel_kartlari")
                                   .arg(tablo, sutun));
    // Example: with ids 1 and 2 in the table, a card still carrying 4 and an unsaved row reserving
    // 3, the result is 5.
    QSet<int> dolu(ayrilan.cbegin(), ayrilan.cend());
    for (const QVariantList &row : r.rows()) {
        if (!row.value(0).isNull())
            dolu.insert(row.value(0).toInt());
    }
    for (int n = 1; n <= kEnBuyukNumara; ++n) {
        if (!dolu.contains(n))
            return n;
    }
    // 0 lies outside the range numaralandir sets, so storing a row numbered 0 is refused with
    // doluMesaji.
    return 0;
}

QString doluMesaji(const QString &tablo)
{
    const QString ad = tablo == QLatin1String("kodlar_sirket")      ? QStringLiteral("şirket")
                       : tablo == QLatin1String("kodlar_departman") ? QStringLiteral("departman")
                                                                    : QStringLiteral("bölüm");
    return QStringLiteral("En fazla %1 %2 kodu tanımlanabilir; boşta numara kalmadı. Kullanılmayan bir kodu silin: "
                          "numarası, onu taşıyan kart kalmayınca yeniden kullanılır.")
        .arg(kEnBuyukNumara)
        .arg(ad);
}

void numaralandir(DataSet &ds, SqlSession &s)
{
    const QString tablo = ds.tableName();
    // A number outside 1..255 (0: none was free) is refused when the row is stored.
    ds.setRange(QStringLiteral("id"), 1, kEnBuyukNumara, doluMesaji(tablo));
    // Collects the ids of unsaved rows other than `haric`, so two rows added before saving do not
    // both get the same lowest number.
    const auto yeniSatirlar = [&ds](int haric) {
        QList<int> out;
        const int id = ds.fieldIndex(QStringLiteral("id"));
        for (int r = 0; r < ds.rowCount(); ++r) {
            const QModelIndex i = ds.index(r, id);
            if (r != haric && ds.isDirty(i) && !ds.data(i, Qt::EditRole).isNull())
                out << ds.data(i, Qt::EditRole).toInt();
        }
        return out;
    };
    QObject::connect(&ds, &DataSet::afterInsert, &ds, [&ds, &s, tablo, yeniSatirlar] {
        const int row = ds.currentRow();
        // The new row is taken as the data set's current row and left out of the reserved list, so
        // only the other pending rows block numbers.
        ds.setData(ds.index(row, ds.fieldIndex(QStringLiteral("id"))), bosNumara(s, tablo, yeniSatirlar(row)));
    });
    // Taken meanwhile by another program: the number free when the row is written.
    QObject::connect(&ds, &QSqlTableModel::beforeInsert, &ds, [&s, tablo](QSqlRecord &kayit) {
        const QVariant id = kayit.value(QStringLiteral("id"));
        // The id is kept when it is null or not yet in the table; only a number found taken at
        // write time is replaced.
        if (id.isNull()
            || s.select(QStringLiteral("select id from %1 where id=%2").arg(tablo, sql::quote(id.toString())))
                   .isEmpty())
            return;
        // When nothing is free, bosNumara returns 0 and the record keeps its clashing id, so the
        // write itself then fails.
        if (const int n = bosNumara(s, tablo))
            kayit.setValue(QStringLiteral("id"), n);
    });
}

QString silmeSorusu(SqlSession &s, const QString &tablo, const QVariant &id, const QString &ad)
{
    const QString ilk = QStringLiteral("\"%1\" kodunu silmek istediğinizden emin misiniz?").arg(ad);
    const QString kod = sql::quote(id.toString());
    const QString sutun = kartSutunu(tablo);
    const qint64 kart = s.select(QStringLiteral("select count(*) from personel_kartlari where %1=%2").arg(sutun, kod))
                            .value(0, 0)
                            .toLongLong();
    // With no card carrying the code, only the plain question is asked; otherwise the card count
    // is appended, with the note that those cards keep the number.
    if (kart == 0)
        return ilk;
    return ilk
           + QStringLiteral("\n\n%1 personel kartı bu kodu taşıyor: kartlar kodun numarasını taşımaya devam eder, "
                            "ama listelerde ve seçimde kodun adı görünmez.")
                 .arg(kart);
}

} // namespace KodTablosu
