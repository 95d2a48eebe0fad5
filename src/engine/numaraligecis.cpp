#include "numaraligecis.h"

#include "clock.h"
#include "dberror.h"
#include "geciskontrol.h"
#include "sqlliteral.h"
#include "sqlsession.h"

#include <optional>

namespace {

QString kayitSorgusu(int cihazno, quint32 gecisNo, bool kilitle)
{
    return QStringLiteral("select count(*) from terminal_gecisleri where cihazno=%1 and gecisno=%2%3")
        .arg(sql::quote(cihazno), sql::quote(qint64(gecisNo)), kilitle ? QStringLiteral(" for update") : QString());
}

// Whether the pass is recorded; empty when the database did not answer. The panel's
// session gives a failed result, the management program's throws.
std::optional<bool> kayitliMi(SqlSession &s, int cihazno, quint32 gecisNo, bool kilitle)
{
    const SqlRows r = s.select(kayitSorgusu(cihazno, gecisNo, kilitle));
    if (r.failed() || r.size() != 1)
        return std::nullopt;
    return r.value(0, 0).toInt() > 0;
}

} // namespace

NumaraliGecisSonucu NumaraliGecisKontrol(const GecisOrtami &ortam, const QString &kartno, int cihazno, quint32 gecisNo)
{
    SqlSession &s = ortam.session;
    s.exec(QStringLiteral("start transaction"));
    try {
        // Locked, so that a second host judging the same terminal waits here and then finds it.
        const std::optional<bool> vardi = kayitliMi(s, cihazno, gecisNo, true);
        if (!vardi || *vardi) {
            s.exec(vardi ? QStringLiteral("commit") : QStringLiteral("rollback"));
            return vardi ? NumaraliGecisSonucu::ZatenVardi : NumaraliGecisSonucu::Kaydedilmedi;
        }
        const GecisSonucu sonuc = GecisKontrol(ortam, kartno, cihazno);
        if (!sonuc.kaydedildi) {
            s.exec(QStringLiteral("rollback"));
            return NumaraliGecisSonucu::Kaydedilmedi;
        }
        s.exec(QStringLiteral("insert into terminal_gecisleri (cihazno, gecisno, zaman) values (%1, %2, %3)")
                   .arg(sql::quote(cihazno), sql::quote(qint64(gecisNo)),
                        sql::quote(ortam.clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))));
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
    const std::optional<bool> kayitli = kayitliMi(s, cihazno, gecisNo, false);
    return kayitli && *kayitli ? NumaraliGecisSonucu::Kaydedildi : NumaraliGecisSonucu::Kaydedilmedi;
}
