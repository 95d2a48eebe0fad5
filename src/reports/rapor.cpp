#include "rapor.h"

#include "deductionreport.h"
#include "sayi.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "zaman.h"

#include <QLocale>

#include <cmath>

namespace Rapor {

const QString kTumu = QStringLiteral("Tümü");
const QString kSecimYok = QStringLiteral("Personel Seçimi Yapılmamış...");
const QString kTarihYok = QStringLiteral("Tarih Seçimi Yapılmamış...");
const QString kHesapBasligi = QStringLiteral("Kesintiler Hesaplanıyor...");
const QString kDurduruldu
    = QStringLiteral("Kesinti hesabı durduruldu. Rapor eksik kalacağı için gösterilmiyor; yeniden çıkarınız.");

namespace {

const QLocale &turkce()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

// How a column shows its values.
enum class Gosterim {
    Metin,
    Tarih,
    Saat,   // a time of day as hours and minutes
    Sure,   // a duration (a TIME) as hours and minutes, hours beyond 24
    Dakika, // a duration in whole minutes as hours and minutes, the hours unpadded
    Tamsayi,
    Tutar, // ",0.00;-,0.00"
};

struct Sutun
{
    const char *ad;
    const char *baslik;
    Gosterim gosterim;
    bool sagaDayali;
    int genislik;
};

// The grid's columns; the kinds take theirs from here in their order.
const Sutun v_kartno{"v_kartno", "Kart No", Gosterim::Metin, false, 90};
const Sutun v_adi{"v_adi", "Adı Soyadı", Gosterim::Metin, false, 180};
const Sutun v_sirket{"v_sirket", "Şirket", Gosterim::Metin, false, 150};
const Sutun v_departman{"v_departman", "Departman", Gosterim::Metin, false, 120};
const Sutun v_bolum{"v_bolum", "Bölüm", Gosterim::Metin, false, 120};
const Sutun v_tarih{"v_tarih", "Tarih", Gosterim::Tarih, false, 90};
const Sutun v_saat{"v_saat", "Giriş Saati", Gosterim::Saat, false, 80};
const Sutun v_CikisSaat{"v_CikisSaat", "Çıkış Saati", Gosterim::Saat, false, 80};
const Sutun v_miktar{"v_miktar", "Miktar", Gosterim::Tamsayi, false, 80};
const Sutun v_Kalan{"v_Kalan", "Limit Aşım Miktarı", Gosterim::Tamsayi, false, 120};
const Sutun v_Sure{"v_Sure", "Süre Aşımı", Gosterim::Sure, true, 90};
const Sutun v_Sure2{"v_Sure2", "Süre Aşımı", Gosterim::Dakika, true, 90};
const Sutun v_Kesinti{"v_Kesinti", "Kesinti", Gosterim::Tutar, true, 90};

// A group footer item: the sum of a column under that column.
enum class Toplam {
    Tutar,   // "Toplam: 0.00"
    Tamsayi, // "Toplam: #"
    Sure,    // "Toplam: " and hours:minutes, hours beyond 24
};

struct AltlikOgesi
{
    int sutun;
    Toplam toplam;
    const char *onEk;
};

// Each kind: its query's columns in the order read, the first `grupSutunlari` of them
// grouping; its group footer items.
struct Tanim
{
    QVector<Sutun> sutunlar;
    int grupSutunlari;
    QVector<AltlikOgesi> grupAltligi;
};

Tanim tanim(RaporTuru tur)
{
    switch (tur) {
    case RaporTuru::Ayrintili:
        return {{v_adi, v_kartno, v_tarih, v_saat, v_CikisSaat, v_Sure, v_Kesinti},
                2,
                {{6, Toplam::Tutar, "Toplam: "}, {5, Toplam::Sure, "Toplam: "}}};
    case RaporTuru::Genel:
        // Its sums stand in the footer row: it has no group to stand under.
        return {{v_kartno, v_adi, v_Sure2, v_Kesinti}, 0, {}};
    case RaporTuru::GirisSayilari:
        return {{v_tarih, v_kartno, v_adi, v_miktar, v_Kalan},
                1,
                {{3, Toplam::Tamsayi, "Toplam: "}, {4, Toplam::Tamsayi, "Limit Aşımı Toplamı: "}}};
    case RaporTuru::PersonelListesi:
        break;
    }
    return {{v_kartno, v_adi, v_sirket, v_departman, v_bolum}, 0, {}};
}

QString tutarMetni(double deger)
{
    return turkce().toString(deger, 'f', 2);
}

// Amounts are money: a spreadsheet gets them to the kuruş, as they are shown, so that
// its sums agree with the report's.
double kurusa(double deger)
{
    return std::round(deger * 100.0) / 100.0;
}

QString sadeTutar(double deger)
{
    return Sayi::yaz(deger, 2, 2);
}

// A duration for a spreadsheet: a fraction of a day shown as "[h]:mm", so that 37:39
// stays 37:39 and sums add up.
const QString kSureBicimi = QStringLiteral("[h]:mm");

QString dakikaMetni(qint64 dakika)
{
    const qint64 a = std::abs(dakika);
    return QStringLiteral("%1%2:%3").arg(dakika < 0 ? "-" : "").arg(a / 60).arg(a % 60, 2, 10, QLatin1Char('0'));
}

// A number format's text part, quoted for the spreadsheet.
QString bicimOnEki(const QString &onEk)
{
    QString s = onEk;
    return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

RaporHucresi hucre(const QVariant &v, Gosterim g)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (g) {
    case Gosterim::Metin:
        return {v.toString(), v.toString(), {}};
    case Gosterim::Tarih: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return {};
        return {d.toString(QStringLiteral("dd.MM.yyyy")), d, QStringLiteral("dd.mm.yyyy")};
    }
    case Gosterim::Saat:
    case Gosterim::Sure: {
        // The server sends TIME as text; a spreadsheet takes it as a fraction of a day.
        const int sn = saniye(v);
        const int a = std::abs(sn);
        return {QString::asprintf("%s%2.2d:%2.2d", sn < 0 ? "-" : "", a / 3600, a / 60 % 60), sn / 86400.0,
                g == Gosterim::Saat ? QStringLiteral("hh:mm") : kSureBicimi};
    }
    case Gosterim::Dakika: {
        const qint64 dakika = std::llround(v.toDouble());
        return {dakikaMetni(dakika), dakika / 1440.0, kSureBicimi};
    }
    case Gosterim::Tamsayi:
        return {QString::number(v.toLongLong()), v.toLongLong(), QStringLiteral("0")};
    case Gosterim::Tutar: {
        const double tutar = kurusa(v.toDouble());
        return {tutarMetni(tutar), tutar, QStringLiteral("#,##0.00"), sadeTutar(tutar)};
    }
    }
    return {};
}

// A group footer's cell: the footer item's text over the sum; the spreadsheet gets the
// sum as a number with the text in its format.
RaporHucresi toplamHucresi(const AltlikOgesi &oge, double toplam)
{
    const QString onEk = QString::fromUtf8(oge.onEk);
    const QString bicim = bicimOnEki(onEk);
    switch (oge.toplam) {
    case Toplam::Tutar: {
        const double tutar = kurusa(toplam);
        return {onEk + sadeTutar(tutar), tutar, bicim + QStringLiteral("0.00"), sadeTutar(tutar)};
    }
    case Toplam::Tamsayi:
        // Zero is shown as 0, not as nothing.
        return {onEk + QString::number(qint64(std::llround(toplam))), qint64(std::llround(toplam)),
                bicim + QStringLiteral("0"), QString::number(qint64(std::llround(toplam)))};
    case Toplam::Sure:
        // A sum of times of day: whole minutes, rounded, as hours and minutes.
        return {onEk + SaatDakika(toplam), std::llround(toplam * 1440.0) / 1440.0, bicim + QStringLiteral("[hh]:mm"),
                SaatDakika(toplam)};
    }
    return {};
}

// The rows read, grouped: a heading when a grouping value changes, the group footer
// when its group ends.
void gruplara(RaporTablosu &t, const Tanim &tn, const QVector<QVector<RaporHucresi>> &veri)
{
    const int n = tn.grupSutunlari;
    struct Acik
    {
        QString deger;
        QVector<double> toplamlar;
    };
    QVector<Acik> acik; // the open groups, outermost first
    auto kapat = [&](int duzey) {
        while (acik.size() > duzey) {
            const Acik g = acik.takeLast();
            RaporSatiri altlik;
            altlik.tur = RaporSatiri::GrupAltligi;
            altlik.duzey = int(acik.size()) + 1;
            altlik.hucreler.resize(t.sutunlar.size());
            for (int i = 0; i < tn.grupAltligi.size(); ++i)
                altlik.hucreler[tn.grupAltligi[i].sutun] = toplamHucresi(tn.grupAltligi[i], g.toplamlar[i]);
            t.satirlar << altlik;
        }
    };
    for (const QVector<RaporHucresi> &satir : veri) {
        int ayni = 0;
        while (ayni < acik.size() && acik[ayni].deger == satir[ayni].metin)
            ++ayni;
        kapat(ayni);
        for (int d = ayni; d < n; ++d) {
            RaporSatiri baslik;
            baslik.tur = RaporSatiri::Grup;
            baslik.duzey = d;
            baslik.grupBasligi = t.sutunlar[d].baslik + QStringLiteral(" : ") + satir[d].metin;
            t.satirlar << baslik;
            acik << Acik{satir[d].metin, QVector<double>(tn.grupAltligi.size(), 0.0)};
        }
        for (Acik &g : acik) {
            for (int i = 0; i < tn.grupAltligi.size(); ++i)
                g.toplamlar[i] += satir[tn.grupAltligi[i].sutun].deger.toDouble();
        }
        t.satirlar << RaporSatiri{RaporSatiri::Veri, n, {}, satir};
    }
    kapat(0);
}

// The footer row under the grid: "Toplam:" under the column shown left of the first
// sum, then the sums (or, with no column to sum, the number of rows).
void altlikSatiri(RaporTablosu &t, const Tanim &tn, int solundaki, const QVector<int> &toplanacak, bool sayi)
{
    RaporSatiri altlik;
    altlik.tur = RaporSatiri::Altlik;
    altlik.hucreler.resize(t.sutunlar.size());
    altlik.hucreler[solundaki] = {QStringLiteral("Toplam:"), QStringLiteral("Toplam:"), {}};
    const int satirSayisi = t.veriSatiriSayisi();
    for (int c : toplanacak) {
        double toplam = 0;
        for (const RaporSatiri &s : std::as_const(t.satirlar)) {
            if (s.tur == RaporSatiri::Veri)
                toplam += s.hucreler[c].deger.toDouble();
        }
        RaporHucresi &h = altlik.hucreler[c];
        if (sayi) {
            h = {QString::number(satirSayisi), satirSayisi, QStringLiteral("0")};
        } else if (tn.sutunlar[c].gosterim == Gosterim::Tutar) {
            const double tutar = kurusa(toplam);
            h = {tutarMetni(tutar), tutar, QStringLiteral("#,##0.00"), sadeTutar(tutar)};
        } else if (tn.sutunlar[c].gosterim == Gosterim::Dakika) {
            const qint64 dakika = std::llround(toplam * 1440.0);
            h = {dakikaMetni(dakika), dakika / 1440.0, kSureBicimi};
        } else {
            const qint64 tamsayi = std::llround(toplam);
            h = {QString::number(tamsayi), tamsayi, QStringLiteral("0")};
        }
    }
    t.satirlar << altlik;
}

QString kisiSuzgeci(const QString &secim, const QString &alan)
{
    return secim == kTumu ? QString() : QStringLiteral(" where (%1 in %2) ").arg(alan, secim);
}

QString okunanTarih(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy ")) + turkce().dayName(d.dayOfWeek(), QLocale::LongFormat);
}

SqlRows okuSonuclar(SqlSession &session, const DeductionRunLock &kilit, const DeductionSettings &ayarlar,
                    const RaporIstegi &istek, const std::function<bool(int, int)> &ilerleme, bool *durdu)
{
    rebuildDeductions(kilit, session, ayarlar, istek.secim, istek.tarihinden, istek.tarihine, [&](int done, int count) {
        if (ilerleme && !ilerleme(done, count)) {
            *durdu = true;
            return false;
        }
        return true;
    });
    if (*durdu)
        return {};
    if (istek.tur == RaporTuru::Ayrintili)
        return session.select(QStringLiteral(
            "select CONCAT(p.adi,\" \",p.soyadi) as AdiSoyadi, p.kartno, h.Tarih, h.Giris_Saat, h.Cikis_Saat, "
            "h.SureAsimi, h.kesinti from hesapsonuc as h join personel_kartlari as p on p.id=h.personel_id "
            "order by AdiSoyadi, p.kartno, h.id"));
    // The counted minutes, shown as whole hours of the sum and two-digit minutes.
    return session.select(QStringLiteral(
        "select p.kartno, CONCAT(p.adi,\" \",p.soyadi) as AdiSoyadi, sum(h.girishesap) as SureAsimi2, "
        "Sum(h.kesinti) as Kesinti from hesapsonuc as h join personel_kartlari as p on p.id=h.personel_id group by "
        "p.kartno order by p.kartno"));
}

SqlRows okuGirisSayilari(SqlSession &session, const RaporIstegi &istek)
{
    // The result table is shared with the deduction runs: rebuilt only under their lock.
    const DeductionRunLock kilit(session);
    session.execAffected(QStringLiteral("truncate hesapsonuc"));
    session.execAffected(
        QStringLiteral("insert into hesapsonuc (personel_id, tarih, girissay) select g.personel_id, g.tarih, "
                       "count(g.tarih) as miktar from personel_giriscikis as g where (g.personel_id in (select id "
                       "from personel_kartlari %1)) and (g.tarih between %2 and %3) and (g.giris_izin=\"1\") "
                       "group by g.personel_id, g.tarih")
            .arg(kisiSuzgeci(istek.secim, QStringLiteral("id")), sql::quote(TarihMetni(istek.tarihinden)),
                 sql::quote(TarihMetni(istek.tarihine))));
    const QString L = sql::quote(limit(istek.limit));
    return session.select(
        QStringLiteral("select h.Tarih, p.kartno, CONCAT(p.adi,\" \", p.soyadi) as adisoyadi, h.GirisSay as miktar, "
                       "if(h.GirisSay>%1,h.GirisSay-%1,0) as kalan from hesapsonuc as h join `personel_kartlari` as p "
                       "on h.personel_id=p.id %2order by h.tarih, h.personel_id ")
            .arg(L, istek.sadeceLimitiAsanlar ? QStringLiteral("where h.GirisSay>%1 ").arg(L) : QString()));
}

SqlRows okuPersonelListesi(SqlSession &session, const RaporIstegi &istek)
{
    return session.select(
        QStringLiteral("select p.kartno, CONCAT(p.adi,\" \", p.soyadi) as adisoyadi, s.aciklama, d.aciklama, "
                       "b.aciklama from personel_kartlari as p left join kodlar_sirket as s on s.id=p.sirket_kod "
                       "left join kodlar_departman as d on d.id=p.departman_kod left join kodlar_bolum as b on "
                       "b.id=p.bolum_kod %1   Order by p.KartNo")
            .arg(kisiSuzgeci(istek.secim, QStringLiteral("p.id"))));
}

} // namespace

Denetim denetle(const RaporIstegi &istek)
{
    if (istek.secim.isEmpty())
        return Denetim::SecimYok;
    if (istek.tur == RaporTuru::PersonelListesi)
        return Denetim::Calistir;
    if (!istek.tarihinden.isValid() || !istek.tarihine.isValid())
        return Denetim::TarihYok;
    if (istek.tarihine < istek.tarihinden)
        return Denetim::TarihTers;
    return Denetim::Calistir;
}

int limit(const QString &metin)
{
    bool ok = false;
    const int l = metin.trimmed().toInt(&ok);
    return ok ? l : 0;
}

QString aciklama(const RaporIstegi &istek)
{
    if (istek.tur == RaporTuru::PersonelListesi)
        return raporBasligi(istek.tur);
    return okunanTarih(istek.tarihinden) + QStringLiteral(" ile ") + okunanTarih(istek.tarihine)
           + QStringLiteral(" tarihleri arasındaki ") + raporBasligi(istek.tur);
}

RaporTablosu bos(RaporTuru tur, const QString &aciklama)
{
    const Tanim tn = tanim(tur);
    RaporTablosu t;
    t.tur = tur;
    t.baslik = raporBasligi(tur);
    t.aciklama = aciklama;
    t.grupSutunlari = tn.grupSutunlari;
    for (const Sutun &s : tn.sutunlar)
        t.sutunlar << RaporSutunu{QString::fromUtf8(s.ad), QString::fromUtf8(s.baslik), s.sagaDayali, s.genislik};
    return t;
}

RaporTablosu hazirla(SqlSession &session, const DeductionSettings &ayarlar, const RaporIstegi &istek,
                     const std::function<bool(int, int)> &ilerleme)
{
    const Tanim tn = tanim(istek.tur);
    RaporTablosu t = bos(istek.tur, aciklama(istek));

    SqlRows okunan;
    switch (istek.tur) {
    case RaporTuru::Ayrintili:
    case RaporTuru::Genel: {
        const DeductionRunLock kilit(session);
        okunan = okuSonuclar(session, kilit, ayarlar, istek, ilerleme, &t.durduruldu);
        break;
    }
    case RaporTuru::GirisSayilari:
        okunan = okuGirisSayilari(session, istek);
        break;
    case RaporTuru::PersonelListesi:
        okunan = okuPersonelListesi(session, istek);
        break;
    }
    if (t.durduruldu)
        return t;

    QVector<QVector<RaporHucresi>> veri;
    veri.reserve(okunan.size());
    for (int r = 0; r < okunan.size(); ++r) {
        QVector<RaporHucresi> satir;
        for (int c = 0; c < tn.sutunlar.size(); ++c)
            satir << hucre(okunan.value(r, c), tn.sutunlar[c].gosterim);
        veri << satir;
    }
    gruplara(t, tn, veri);
    if (istek.tur == RaporTuru::Genel)
        altlikSatiri(t, tn, 1, {2, 3}, false);
    else if (istek.tur == RaporTuru::GirisSayilari)
        altlikSatiri(t, tn, 2, {3, 4}, false);
    else if (istek.tur == RaporTuru::PersonelListesi)
        altlikSatiri(t, tn, 3, {4}, true);
    return t;
}

} // namespace Rapor
