/*
 * Turns window and break intervals, given in minutes, into Turkish warning texts and builds the
 * messages shown when a window or leave crosses midnight. A window that crosses midnight is
 * checked through its geceParcalari parts. pencereler and molalar return one text per input item,
 * in input order, with an empty text where there is no warning.
 */
#include "kuraldenetimi.h"

#include "zaman.h"

namespace KuralDenetimi {

const QString kTersPencere = QStringLiteral("Gece yarısını geçiyor: başlangıcından 23:59'a ve 00:00'dan bitişine iki "
                                            "ayrı pencere gibi uygulanır; satırı bu iki pencereye bölün");
const QString kCakisma = QStringLiteral("Başka bir pencereyle çakışıyor; ortak saatlerde yalnızca biri geçerli olur");
const QString kTersMola = QStringLiteral("Mola başlangıcı bitişten sonra");
const QString kMolaDisarida = QStringLiteral("Mola hiçbir pencerenin içinde değil");
const QString kGeceReddi = QStringLiteral("Pencere kaydedilmedi: bir pencere gece yarısını geçemez, başlangıcı "
                                          "bitişinden önce olmalıdır.");

namespace {

bool cakisir(const Aralik &a, const Aralik &b)
{
    // Each part of one window is tested against each part of the other as half-open ranges, so
    // touching ends such as 08:00–12:00 and 12:00–13:00 do not overlap.
    for (const Aralik &p : geceParcalari(a)) {
        for (const Aralik &q : geceParcalari(b)) {
            if (p.basla < q.bitis && q.basla < p.bitis)
                return true;
        }
    }
    return false;
}

QString saatMetni(int dakika)
{
    // Drops the last three characters of dakikaMetni, leaving hh:mm.
    return dakikaMetni(dakika).chopped(3); // hh:mm
}

} // namespace

QStringList pencereler(const QList<Aralik> &p)
{
    QStringList out;
    for (int i = 0; i < p.size(); ++i) {
        QStringList u;
        // The midnight note comes first; at most one overlap note is added however many windows
        // overlap, and the notes are joined with "; ".
        if (geceyiGeciyor(p[i]))
            u << kTersPencere;
        for (int j = 0; j < p.size(); ++j) {
            if (j != i && cakisir(p[i], p[j])) {
                u << kCakisma;
                break;
            }
        }
        out << u.join(QLatin1String("; "));
    }
    return out;
}

QStringList molalar(const QList<Aralik> &m, const QList<Aralik> &p)
{
    QStringList out;
    for (const Aralik &mola : m) {
        // A reversed break gets only this warning and skips the inside check.
        if (mola.basla > mola.bitis) {
            out << kTersMola;
            continue;
        }
        bool icinde = false;
        for (const Aralik &pencere : p) {
            for (const Aralik &parca : geceParcalari(pencere))
                icinde = icinde || (mola.basla <= parca.bitis && parca.basla <= mola.bitis);
        }
        out << (icinde ? QString() : kMolaDisarida);
    }
    return out;
}

QString geceIzniReddi(const Aralik &izin, const QDate &tarih)
{
    // Gives the date followed by "tarihinde", or the fallback text when the date is invalid.
    const auto gun = [](const QDate &d, const QString &yoksa) {
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" tarihinde") : yoksa;
    };
    // The leave's own hours, shown as start–end in hh:mm.
    const QString saatler = QStringLiteral("%1–%2").arg(saatMetni(izin.basla), saatMetni(izin.bitis));
    return QStringLiteral("%1%2 özel izni kaydedilmedi: bitişi başlangıcından önce.\n\n"
                          "Bir özel izin yalnızca kendi tarihinde geçerlidir. Gece süren bir izni iki satır olarak "
                          "girin: %3 %4–23:59 ve %5 00:00–%6.")
        .arg(tarih.isValid() ? tarih.toString(QStringLiteral("dd.MM.yyyy 'tarihli' ")) : QString(), saatler,
             gun(tarih, QStringLiteral("izin tarihinde")), saatMetni(izin.basla),
             gun(tarih.addDays(1), QStringLiteral("ertesi tarihte")), saatMetni(izin.bitis));
}

QString geceBolmeSorusu(const Aralik &pencere, int tip, int sure, int girisSayisi)
{
    // The question reads the first two parts: the first is shown as the evening row and the second
    // as the morning row.
    const QVector<Aralik> iki = geceParcalari(pencere);
    const QString hak
        = tip == 1 ? QStringLiteral("%1 girişe").arg(girisSayisi) : QStringLiteral("%1 süreye").arg(saatMetni(sure));
    // The totals double the per-row allowance: a girisSayisi of 3 gives "6 giriş", and a sure of
    // 90 gives saatMetni(180), that is "03:00 süre".
    const QString toplam = tip == 1 ? QStringLiteral("%1 giriş").arg(2 * girisSayisi)
                                    : QStringLiteral("%1 süre").arg(saatMetni(2 * sure));
    return QStringLiteral("%1–%2 penceresi gece yarısını geçiyor; bir pencere gece yarısını geçemez.\n\n"
                          "İki satıra bölünsün mü: %3–%4 ve %5–%6?\n\n"
                          "Her satır ayrı ayrı %7 izin verir: gece boyunca %8 kullanılabilir. Gecenin toplamı "
                          "değişmesin istiyorsanız hakkı iki satıra paylaştırın.\n"
                          "%5–%6 satırı, planda bu gün tipinin verildiği tarihin sabahında geçerlidir, ertesi "
                          "sabahın değil.")
        .arg(saatMetni(pencere.basla), saatMetni(pencere.bitis), saatMetni(iki[0].basla), saatMetni(iki[0].bitis),
             saatMetni(iki[1].basla), saatMetni(iki[1].bitis), hak, toplam);
}

} // namespace KuralDenetimi
