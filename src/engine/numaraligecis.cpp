#include "numaraligecis.h"

#include "clock.h"
#include "dberror.h"
#include "geciskontrol.h"
#include "panelsorgu.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <optional>

namespace {

QString zamanMetni(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// How long after a number was recorded a pass of that number may still have been read, by a
// terminal clock ahead of the host's, for a row that kept neither card nor time.
constexpr int kEskiSatirPayi = 5 * 60;

// Whether the pass is recorded; empty when the database did not answer. The panel's
// session gives a failed result, the management program's throws.
std::optional<bool> kayitliMi(SqlSession &s, const NumaraliGecis &g, bool kilitle)
{
    const SqlRows r = s.select(QStringLiteral("select count(*) from terminal_gecisleri where %1%2")
                                   .arg(NumaraliGecisKosulu(g), kilitle ? QStringLiteral(" for update") : QString()));
    if (r.failed() || r.size() != 1)
        return std::nullopt;
    return r.value(0, 0).toInt() > 0;
}

} // namespace

QString NumaraliGecisKosulu(const NumaraliGecis &g)
{
    const QString ayni
        = g.okuma.isValid()
              ? QStringLiteral("(kartno=%1 and okuma=%2)").arg(sql::quote(g.kartno), sql::quote(zamanMetni(g.okuma)))
              : QStringLiteral("(kartno=%1 and okuma is null)").arg(sql::quote(g.kartno));
    const QString eski = g.okuma.isValid() ? QStringLiteral("(kartno is null and zaman>=%1)")
                                                 .arg(sql::quote(zamanMetni(g.okuma.addSecs(-kEskiSatirPayi))))
                                           : QStringLiteral("kartno is null");
    return QStringLiteral("cihazno=%1 and gecisno=%2 and (%3 or %4)")
        .arg(sql::quote(g.cihazno), sql::quote(qint64(g.gecisNo)), ayni, eski);
}

QString NumaraliGecisEkle(const NumaraliGecis &g, const QDateTime &zaman)
{
    return QStringLiteral("insert into terminal_gecisleri (cihazno, gecisno, kartno, okuma, zaman) values (%1, %2, "
                          "%3, %4, %5)")
        .arg(sql::quote(g.cihazno), sql::quote(qint64(g.gecisNo)), sql::quote(g.kartno),
             g.okuma.isValid() ? sql::quote(zamanMetni(g.okuma)) : QStringLiteral("null"),
             sql::quote(zamanMetni(zaman)));
}

void TekrarGecisLogla(const NumaraliGecis &g, const QDateTime &zaman)
{
    LogaEkle({{{QStringLiteral("Cihaz"), QString::number(g.cihazno)},
               {QStringLiteral("Kart"), g.kartno},
               {QStringLiteral("GecisNo"), QString::number(g.gecisNo)},
               {QStringLiteral("Okuma"), g.okuma.isValid() ? zamanMetni(g.okuma) : QStringLiteral("-")},
               {QStringLiteral("Not"), QStringLiteral("Tekrar gönderilen geçiş: kayıtlı, yeniden değerlendirilmedi")}}},
             zaman);
}

NumaraliGecisSonucu NumaraliGecisKontrol(const GecisOrtami &ortam, const NumaraliGecis &g)
{
    SqlSession &s = ortam.session;
    s.exec(QStringLiteral("start transaction"));
    try {
        // Locked, so that a second host judging the same terminal waits here and then finds it.
        const std::optional<bool> vardi = kayitliMi(s, g, true);
        if (!vardi || *vardi) {
            s.exec(vardi ? QStringLiteral("commit") : QStringLiteral("rollback"));
            if (vardi)
                TekrarGecisLogla(g, ortam.clock.now());
            return vardi ? NumaraliGecisSonucu::ZatenVardi : NumaraliGecisSonucu::Kaydedilmedi;
        }
        const GecisSonucu sonuc = GecisKontrol(ortam, g.kartno, g.cihazno);
        if (!sonuc.kaydedildi) {
            s.exec(QStringLiteral("rollback"));
            return NumaraliGecisSonucu::Kaydedilmedi;
        }
        s.exec(NumaraliGecisEkle(g, ortam.clock.now()));
        s.exec(QStringLiteral("commit"));
    } catch (const DbError &) {
        try {
            s.exec(QStringLiteral("rollback"));
        } catch (const DbError &) {
            // The connection is gone, and the transaction with it.
        }
        throw;
    }
    // Read afresh: a commit the panel's session could only log shows here as a missing row.
    const std::optional<bool> kayitli = kayitliMi(s, g, false);
    return kayitli && *kayitli ? NumaraliGecisSonucu::Kaydedildi : NumaraliGecisSonucu::Kaydedilmedi;
}
