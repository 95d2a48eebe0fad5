/*
 * Writes a group's plan, one row per date, from a weekly pattern of day types. PlanOlustur checks
 * the range and the pattern before any write, then runs `yaz` inside a transaction when the table
 * supports one. `yaz` updates the dates already there, removes extra rows of the same date, and
 * inserts the missing dates in batches.
 */
#include "planolustur.h"

#include "dberror.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"

#include <QSet>
#include <QStringList>

namespace {

// Rows per insert: a year is one statement, and a range of centuries stays within
// the server's packet size.
constexpr int kSatirParcasi = 1000;

// Only an InnoDB table takes part in transactions, so any other engine, or a table not found, is
// written without one.
bool islemliTablo(SqlSession &s)
{
    const SqlRows r = s.select(QStringLiteral("select engine from information_schema.tables where "
                                              "table_schema=database() and table_name='plan'"));
    return !r.isEmpty() && r.value(0, 0).toString().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
}

// An unset weekday gives SQL NULL; a set one gives its quoted number.
QString gunDegeri(const std::optional<int> &gun)
{
    return gun ? sql::quote(*gun) : QStringLiteral("NULL");
}

void yaz(SqlSession &s, int grup, const QDate &ilk, const QDate &son, const HaftaDuzeni &hafta)
{
    using sql::quote;
    const auto araliktaki = [&](const QString &tablo) {
        return QStringLiteral("%1grup_id=%2 AND (%1tarih BETWEEN %3 AND %4)")
            .arg(tablo, quote(grup), quote(TarihMetni(ilk)), quote(TarihMetni(son)));
    };
    const QString aralik = araliktaki({});
    // The rows there take their new day type in place (weekday(): 0 is Monday).
    QString gunler;
    for (int i = 0; i < 7; ++i)
        gunler += QStringLiteral(" when %1 then %2").arg(i).arg(gunDegeri(hafta[i]));
    // Each weekday maps to the day type chosen for it, so existing dates in the range are updated
    // in place rather than inserted again.
    s.exec(QStringLiteral("update plan set gun_id=case weekday(tarih)%1 end where %2").arg(gunler, aralik));
    // A second row of a date, which an interrupted generation of an earlier version left: the
    // same day type as the first now, so either may go.
    s.exec(QStringLiteral("delete p from plan p join plan q on q.grup_id=p.grup_id and q.tarih=p.tarih and q.id<p.id "
                          "where ")
           + araliktaki(QStringLiteral("p.")));
    QSet<QDate> var;
    const SqlRows r = s.select(QStringLiteral("select tarih from plan where ") + aralik);
    for (int i = 0; i < r.size(); ++i)
        var.insert(r.value(i, 0).toDate());
    QStringList satirlar;
    // The weekday indexing matches: dayOfWeek 1 is Monday and `hafta[0]` is Monday, just as SQL
    // weekday 0 is Monday.
    for (QDate d = ilk; d <= son; d = d.addDays(1)) {
        if (!var.contains(d))
            satirlar << QStringLiteral("(%1, %2, %3)")
                            .arg(quote(grup), quote(TarihMetni(d)), gunDegeri(hafta[d.dayOfWeek() - 1]));
        // A batch is sent when it reaches 1000 rows or the last date is reached, so 2500 missing
        // dates become statements of 1000, 1000 and 500 rows.
        if (!satirlar.isEmpty() && (satirlar.size() == kSatirParcasi || d == son)) {
            s.exec(QStringLiteral("insert into plan (grup_id, tarih, gun_id) values ") + satirlar.join(u','));
            satirlar.clear();
        }
    }
}

} // namespace

QString HaftaDenetimi::metin() const
{
    QStringList l;
    // The message always ends by saying that no plan was made.
    if (bos)
        l << QStringLiteral("Hiçbir güne gün tipi seçilmedi: gün tipi olmayan tarihlerde grubun geçişleri "
                            "sınırsız olur.");
    if (!olmayanGunler.isEmpty()) {
        QStringList n;
        for (int g : olmayanGunler)
            n << QString::number(g);
        l << QStringLiteral("Tanımlı olmayan gün tipi: %1.").arg(n.join(QLatin1String(", ")));
    }
    l << QStringLiteral("Plan oluşturulmadı.");
    return l.join(u' ');
}

// Day types are collected once each in the order first seen; an empty pattern sets `bos` and skips
// the query. Any id the `gun` table lacks goes into `olmayanGunler`.
HaftaDenetimi HaftaDenetle(SqlSession &s, const HaftaDuzeni &hafta)
{
    HaftaDenetimi d;
    QList<int> gunler;
    for (const std::optional<int> &g : hafta) {
        if (g && !gunler.contains(*g))
            gunler << *g;
    }
    d.bos = gunler.isEmpty();
    if (d.bos)
        return d;
    QStringList degerler;
    for (int g : gunler)
        degerler << sql::quote(g);
    QSet<int> var;
    const SqlRows r = s.select(QStringLiteral("select id from gun where id in (%1)").arg(degerler.join(u',')));
    for (int i = 0; i < r.size(); ++i)
        var.insert(r.value(i, 0).toInt());
    for (int g : gunler) {
        if (!var.contains(g))
            d.olmayanGunler << g;
    }
    return d;
}

int PlanOlustur(SqlSession &s, int grup, const QDate &ilk, const QDate &son, const HaftaDuzeni &hafta)
{
    // An invalid date, or a first date not before the last, writes nothing and gives 0.
    if (!ilk.isValid() || !son.isValid() || ilk >= son)
        return 0;
    // The pattern is checked before any write, so a rejected pattern leaves the plan untouched.
    if (const HaftaDenetimi d = HaftaDenetle(s, hafta); !d.gecerli())
        throw DbError(0, d.metin());

    if (!islemliTablo(s)) {
        yaz(s, grup, ilk, son, hafta);
    } else {
        s.exec(QStringLiteral("start transaction"));
        try {
            yaz(s, grup, ilk, son, hafta);
            s.exec(QStringLiteral("commit"));
        } catch (const DbError &) {
            // A lost connection rolls back by itself; a failed statement does not.
            try {
                s.exec(QStringLiteral("rollback"));
            } catch (const DbError &) {
            }
            throw;
        }
    }
    // The count covers every date in the range, both ends included, whether it was updated or
    // inserted; 1 to 31 January gives 31.
    return int(ilk.daysTo(son)) + 1;
}
