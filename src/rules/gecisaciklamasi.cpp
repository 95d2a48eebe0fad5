/*
 * Explains a pass by running GecisKontrol again on a copy of the context with kuru set. gerekce
 * points to a local GecisGerekcesi for the engine to fill, and alici and hareketler are cleared.
 * The gathered reasons then become Turkish lines, with names looked up in kapilar,
 * personel_kartlari, grup, gun and gun_detay. hareketiAcikla replays a logged pass at its own time
 * with a FixedClock and sets gecmis. Its kayitSiniri is the id of the record that pass wrote,
 * found by gecisKaydi, so the replay can judge without it.
 */
#include "gecisaciklamasi.h"

#include "clock.h"
#include "gecisgerekcesi.h"
#include "kodlar.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"

namespace {

using sql::quote;

QString ss(int minutes)
{
    // Formats a minute count through dakikaSaat as HH:mm.
    return dakikaSaat(minutes).toString(QStringLiteral("HH:mm"));
}

// The first value of a lookup, or an empty text.
QString ilk(SqlSession &s, const QString &sql)
{
    // Only the first column of the first row is used; no rows gives an empty text.
    const SqlRows r = s.select(sql);
    return r.isEmpty() ? QString() : r.value(0, 0).toString();
}

QString adiyla(const QString &ad, int id)
{
    // For example, ad "Ana Kapı" with id 3 gives "Ana Kapı (3)", and an empty ad gives "3
    // numaralı".
    return ad.isEmpty() ? QStringLiteral("%1 numaralı").arg(id) : QStringLiteral("%1 (%2)").arg(ad).arg(id);
}

} // namespace

GecisAciklamasi GecisAcikla(GecisOrtami o, const QString &kartno, int cihazno)
{
    // The context arrives by value, so these settings change only this run and not the caller's
    // context.
    GecisGerekcesi g;
    o.kuru = true;
    o.gerekce = &g;
    o.alici = nullptr;
    o.hareketler = nullptr;
    GecisAciklamasi a;
    a.sonuc = GecisKontrol(o, kartno, cihazno);
    // A result not marked kaydedildi ends the explanation with no lines, only the verdict.
    if (!a.sonuc.kaydedildi)
        return a;
    SqlSession &s = o.session;
    // The message code decides which extra lines appear below; codes 6, 5, 4, 1, 2 and 11 each add
    // their own.
    const int r = a.sonuc.durummesaj;
    QStringList &out = a.satirlar;
    // The date text is computed once from the clock and o.form and is reused by the plan lines.
    const QString tarih = TarihMetni(o.clock.now().date(), o.form);
    out << QStringLiteral("Karar: %1 - %2").arg(gecisdurumMetni(a.sonuc.gecisdurum), durummesajMetni(r).trimmed());
    out << QStringLiteral("Zaman: %1").arg(o.clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    // When the device belongs to no door, the explanation stops after the verdict and time lines.
    if (g.yon == 0) {
        out << QStringLiteral("Cihaz %1 hiçbir kapının giriş ya da çıkış cihazı değil.").arg(cihazno);
        return a;
    }
    out << QStringLiteral("Kapı: %1, %2 cihazı %3.")
               .arg(
                   adiyla(ilk(s, QStringLiteral("select kapiadi from kapilar where id=%1").arg(quote(g.kapi))), g.kapi),
                   g.yon == 1 ? QStringLiteral("giriş") : QStringLiteral("çıkış"))
               .arg(cihazno);
    // Door occupancy is reported only on the entry side.
    if (g.yon == 1) {
        if (!g.kapiKontrol)
            out << QStringLiteral("Kapı doluluğu: denetlenmiyor.");
        else
            out << (g.kapiDolu
                        ? QStringLiteral("Kapı doluluğu: içeride biri var (bugünkü son izinli girişin çıkışı yok).")
                        : QStringLiteral("Kapı doluluğu: içeride kimse yok."));
    }

    if (!g.personel) {
        // Without a card owner, only code 6 adds a personnel line.
        if (r == 6)
            out << QStringLiteral("Personel: %1 kartı hiçbir personele ait değil.").arg(kartno);
    } else {
        const SqlRows p = s.select(
            QStringLiteral("select adi, soyadi, hesap_kod from personel_kartlari where id=%1").arg(quote(*g.personel)));
        const QString ad
            = p.isEmpty() ? QString()
                          : QStringLiteral("%1 %2").arg(p.value(0, 0).toString(), p.value(0, 1).toString()).trimmed();
        out << QStringLiteral("Personel: %1, kart %2.").arg(adiyla(ad, *g.personel), kartno);
        if (g.grup) {
            out << QStringLiteral("Grup: %1.")
                       .arg(adiyla(ilk(s, QStringLiteral("select aciklama from grup where id=%1").arg(quote(*g.grup))),
                                   *g.grup));
        } else if (r == 5) {
            // With code 5 and no group, the card row's hesap_kod is shown as the undefined group.
            out << QStringLiteral("Grup: personelin hesap grubu (%1) tanımlı değil.")
                       .arg(p.isEmpty() ? QString() : p.value(0, 2).toString());
        }
    }
    // A known group with no day type and code 4 means the group has no plan row for the date.
    if (g.grup && !g.gun && r == 4)
        out << QStringLiteral("Plan: grubun %1 tarihi için plan satırı yok.").arg(tarih);
    if (g.gun) {
        const QString gunAdi = ilk(s, QStringLiteral("select aciklama from gun where id=%1").arg(quote(*g.gun)));
        // A day value of 0 marks a plan row with no day type chosen; the name lookup still runs
        // beforehand.
        out << (*g.gun == 0
                    ? QStringLiteral("Plan: %1 tarihli satırda gün tipi seçilmemiş.").arg(tarih)
                    : QStringLiteral("Plan: %1 tarihli satır, gün tipi %2.").arg(tarih, adiyla(gunAdi, *g.gun)));
        if (!g.kural)
            out << QStringLiteral("Pencere: şu an gün tipinin hiçbir penceresi geçerli değil; giriş serbest.");
    }
    if (g.kural) {
        const GecisGerekcesi::Kural &k = *g.kural;
        // Tip 1 counts entries; any other tip is read as total minutes.
        const QString tur = k.tip == 1 ? QStringLiteral("Giriş Sayısına Göre, %1 giriş").arg(k.girisSayisi)
                                       : QStringLiteral("Toplam Süreye Göre, %1 dakika").arg(k.sure);
        out << QStringLiteral("%1: %2-%3, %4.")
                   .arg(k.ozel ? QStringLiteral("Kişisel izin (pencerenin yerine geçer)") : QStringLiteral("Pencere"),
                        ss(k.basla), ss(k.bitis), tur);
        out << (g.mola ? QStringLiteral("Mola: %1-%2; molada giriş serbest.").arg(ss(g.mola->basla), ss(g.mola->bitis))
                       : QStringLiteral("Mola: şu an mola yok."));
        // A count above zero means open visits were closed by this pass.
        if (g.kapatilan > 0)
            out << QStringLiteral("Açık kalan %1 ziyaret bu geçişle bitmiş sayıldı.").arg(g.kapatilan);
        if (g.kullanim) {
            const auto [sayi, toplam] = *g.kullanim;
            // The usage counts were taken before this pass; tip 1 shows the entry count, and other
            // tips show the minute total against the window's limit.
            out << (k.tip == 1 ? QStringLiteral("Kullanılan (bu geçişten önce): %1 giriş / %2 hak.")
                                     .arg(sayi)
                                     .arg(k.girisSayisi)
                               : QStringLiteral("Kullanılan (bu geçişten önce): %1 dakika / %2 dakika.")
                                     .arg(toplam)
                                     .arg(k.sure));
        }
    }

    // Only verdict 2 gets a "Yeniden giriş" line telling when entry becomes possible.
    if (a.sonuc.gecisdurum == 2) {
        QString sonra;
        // Codes 1 and 2 look up the same day type's earliest window starting after the current one
        // ends; left(5) keeps the hh:mm of the stored start.
        if ((r == 1 || r == 2) && g.kural && g.gun) {
            const QString basla = ilk(s, QStringLiteral("select basla from gun_detay where gun_id=%1 and basla>%2 "
                                                        "order by basla limit 1")
                                             .arg(quote(*g.gun), quote(dakikaMetni(g.kural->bitis))));
            sonra = basla.isEmpty() ? QStringLiteral("bugün başka pencere yok.")
                                    : QStringLiteral("bir sonraki pencerenin başında, saat %1.").arg(basla.left(5));
        } else if (r == 11) {
            sonra = QStringLiteral("içerideki çıkış yapınca.");
        } else {
            sonra = QStringLiteral("tanımlar düzeltilmeden yok.");
        }
        out << QStringLiteral("Yeniden giriş: %1").arg(sonra);
    }
    return a;
}

namespace {

// The number of the entry/exit record a pass of the log wrote (0: none found).
qint64 gecisKaydi(SqlSession &s, const QString &kartno, const QDate &tarih, const QTime &saat, int gecisdurum,
                  int durummesaj)
{
    // An entry's record carries its time as the entry, the others as the exit; a
    // normal exit writes no record of its own.
    if (gecisdurum == 3 && durummesaj == 7)
        return 0;
    // Verdicts 1 and 2 are matched on the entry time; the rest are matched on the exit time.
    const QString sutun
        = gecisdurum == 1 || gecisdurum == 2 ? QStringLiteral("giris_saat") : QStringLiteral("cikis_saat");
    // The card number is cut to its first 15 characters for the match; when several records match,
    // the highest id wins.
    const SqlRows r = s.select(QStringLiteral("select id from personel_giriscikis where kartno=%1 and tarih=%2 and "
                                              "mesaj=%3 and %4=%5 order by id desc limit 1")
                                   .arg(quote(kartno.left(15)), quote(TarihMetni(tarih)), quote(durummesaj), sutun,
                                        quote(dakikaMetni(dakika(saat)))));
    return r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
}

} // namespace

GecisAciklamasi hareketiAcikla(SqlSession &session, const EngineSettings &settings, const QString &kartno, int cihazno,
                               const QDateTime &zaman, int gecisdurum, int durummesaj)
{
    // The fixed clock makes every now() in the replay return the logged time.
    const FixedClock clock(zaman);
    GecisOrtami o(session, clock);
    o.settings = settings;
    o.gecmis = true;
    // A kayitSiniri of 0 means no record was found, as for a normal exit.
    o.kayitSiniri = gecisKaydi(session, kartno, zaman.date(), zaman.time(), gecisdurum, durummesaj);
    return GecisAcikla(o, kartno, cihazno);
}
