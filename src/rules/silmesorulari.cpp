/*
 * Builds the confirmation texts asked before a group, a day type, a time window or a break is
 * deleted. Each public function runs count queries through say, adds one Turkish detail line for
 * every count that is not zero, and hands the question and its details to soru to join. The
 * queries only read, so asking changes nothing. Ids are turned to text and quoted with sql::quote
 * before they go into the SQL.
 */
#include "silmesorulari.h"

#include "sqlliteral.h"
#include "sqlsession.h"

#include <QStringList>
#include <QTime>

namespace SilmeSorusu {

namespace {

// Reads the first column of the first result row as a number; a count(*) query gives exactly one
// row, so this is the count.
qint64 say(SqlSession &s, const QString &sql)
{
    return s.select(sql).value(0, 0).toLongLong();
}

// Counts the plan rows that name the day type, across every group; gun, pencere and mola all start
// from this number.
qint64 planGunleri(SqlSession &s, const QVariant &gunId)
{
    return say(s, QStringLiteral("select count(*) from plan where gun_id=%1").arg(sql::quote(gunId.toString())));
}

// Shows a time as hours and minutes, so 08:30:00 becomes "08:30"; a value that does not convert to
// a valid time is shown as its plain text.
QString saat(const QVariant &v)
{
    const QTime t = v.toTime();
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : v.toString();
}

// With no details the question stands alone; with two, the result is the question, an empty line,
// then the two detail lines one under the other.
QString soru(const QString &ilk, const QStringList &ayrintilar)
{
    return ayrintilar.isEmpty() ? ilk : ilk + QStringLiteral("\n\n") + ayrintilar.join(QLatin1Char('\n'));
}

} // namespace

QString grup(SqlSession &s, const QVariant &id, const QString &ad)
{
    const QString grupId = sql::quote(id.toString());
    QStringList ayrinti;
    // A count of zero adds no line, so a group that nothing hangs on gets the bare question.
    if (const qint64 kisi
        = say(s, QStringLiteral("select count(*) from personel_kartlari where hesap_kod=%1").arg(grupId)))
        ayrinti << QStringLiteral("Bu grupta %1 personel var: başka bir gruba alınana kadar kapıda geri çevrilecekler "
                                  "(\"Hesap Grubu yok\").")
                       .arg(kisi);
    // Counts plan rows of this group only, one row per date.
    if (const qint64 gun = say(s, QStringLiteral("select count(*) from plan where grup_id=%1").arg(grupId)))
        ayrinti << QStringLiteral("Grubun planındaki %1 gün de silinecek.").arg(gun);
    return soru(QStringLiteral("\"%1\" grubunu silmek istediğinizden emin misiniz?").arg(ad), ayrinti);
}

QString gun(SqlSession &s, const QVariant &id, const QString &ad)
{
    const QString gunId = sql::quote(id.toString());
    QStringList ayrinti;
    // The group count is asked only when some plan rows use the day type; 12 rows spread over 3
    // groups give "3 grubun planında 12 gün".
    if (const qint64 gunler = planGunleri(s, id)) {
        const qint64 gruplar
            = say(s, QStringLiteral("select count(distinct grup_id) from plan where gun_id=%1").arg(gunId));
        ayrinti << QStringLiteral("%1 grubun planında %2 gün bu gün tipini kullanıyor: bu günlerde geçişler "
                                  "sınırsız serbest olacak (\"Günlük Plan Boş\").")
                       .arg(gruplar)
                       .arg(gunler);
    }
    if (const qint64 p = say(s, QStringLiteral("select count(*) from gun_detay where gun_id=%1").arg(gunId)))
        ayrinti << QStringLiteral("Gün tipinin %1 zaman penceresi de silinecek.").arg(p);
    // Breaks are counted as staying, since nothing here removes them with the day type.
    if (const qint64 m = say(s, QStringLiteral("select count(*) from mola where gun_id=%1").arg(gunId)))
        ayrinti << QStringLiteral("%1 molası yerinde kalacak.").arg(m);
    return soru(QStringLiteral("\"%1\" gün tipini silmek istediğinizden emin misiniz?").arg(ad), ayrinti);
}

namespace {

// A window or a break of a day type: `neOlur` says what becomes of the passes in its span
// on the plan dates that use the day type.
QString aralikSorusu(SqlSession &s, const QVariant &gunId, const QVariant &basla, const QVariant &bitis,
                     const QString &silinen, const QString &neOlur)
{
    // The span appears the same way in the question and in the detail, e.g. "08:00-12:00".
    const QString aralik = saat(basla) + QStringLiteral("-") + saat(bitis);
    QStringList ayrinti;
    if (const qint64 gunler = planGunleri(s, gunId))
        ayrinti << QStringLiteral("Bu gün tipini %1 plan günü kullanıyor: bu günlerde %2 arasındaki geçişler %3")
                       .arg(gunler)
                       .arg(aralik, neOlur);
    // `silinen` is the object word that follows the span, so a window question reads "08:00-12:00
    // zaman penceresini silmek ...".
    return soru(QStringLiteral("%1 %2 silmek istediğinizden emin misiniz?").arg(aralik, silinen), ayrinti);
}

} // namespace

QString pencere(SqlSession &s, const QVariant &gunId, const QVariant &basla, const QVariant &bitis)
{
    return aralikSorusu(s, gunId, basla, bitis, QStringLiteral("zaman penceresini"),
                        QStringLiteral("sınırsız serbest olacak."));
}

QString mola(SqlSession &s, const QVariant &gunId, const QVariant &basla, const QVariant &bitis)
{
    return aralikSorusu(s, gunId, basla, bitis, QStringLiteral("molasını"), QStringLiteral("artık mola sayılmayacak."));
}

} // namespace SilmeSorusu
