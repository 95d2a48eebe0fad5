#include "planolustur.h"

#include "dberror.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"

#include <QStringList>

namespace {

// Rows per insert: a year is one statement, and a range of centuries stays within
// the server's packet size.
constexpr int kSatirParcasi = 1000;

bool islemliTablo(SqlSession &s)
{
    const SqlRows r = s.select(QStringLiteral("select engine from information_schema.tables where "
                                              "table_schema=database() and table_name='plan'"));
    return !r.isEmpty() && r.value(0, 0).toString().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
}

} // namespace

int PlanOlustur(SqlSession &s, int grup, const QDate &ilk, const QDate &son, const HaftaDuzeni &hafta)
{
    using sql::quote;
    if (!ilk.isValid() || !son.isValid() || ilk >= son)
        return 0;

    QStringList inserts;
    QStringList satirlar;
    int sayi = 0;
    for (QDate d = ilk; d <= son; d = d.addDays(1)) {
        const std::optional<int> gun = hafta[d.dayOfWeek() - 1];
        satirlar << QStringLiteral("(%1, %2, %3)")
                        .arg(quote(grup), quote(TarihMetni(d)), gun ? quote(*gun) : QStringLiteral("NULL"));
        ++sayi;
        if (satirlar.size() == kSatirParcasi || d == son) {
            inserts << QStringLiteral("insert into plan (grup_id, tarih, gun_id) values ") + satirlar.join(u',');
            satirlar.clear();
        }
    }
    const QString aralik = QStringLiteral("grup_id=%1 AND (tarih BETWEEN %2 AND %3)")
                               .arg(quote(grup), quote(TarihMetni(ilk)), quote(TarihMetni(son)));

    if (islemliTablo(s)) {
        QStringList hepsi{QStringLiteral("start transaction"), QStringLiteral("delete from plan where ") + aralik};
        hepsi << inserts << QStringLiteral("commit");
        try {
            s.execAll(hepsi);
        } catch (const DbError &) {
            // A lost connection rolls back by itself; a failed statement does not.
            try {
                s.exec(QStringLiteral("rollback"));
            } catch (const DbError &) {
            }
            throw;
        }
        return sayi;
    }

    // The first number the new rows took: the range's rows below it are the old ones.
    s.exec(inserts.first());
    const qint64 ilkYeni = s.select(QStringLiteral("select last_insert_id()")).value(0, 0).toLongLong();
    if (inserts.size() > 1)
        s.execAll(inserts.mid(1));
    s.exec(QStringLiteral("delete from plan where %1 AND id<%2").arg(aralik, quote(ilkYeni)));
    return sayi;
}
