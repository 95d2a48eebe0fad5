#include "geciskontrol.h"

#include "clock.h"
#include "gecisgerekcesi.h"
#include "gecissql.h"
#include "kayitlar.h"
#include "onbilgi.h"
#include "sqlsession.h"
#include "ziyaret.h"

#include <QStringList>
#include <QVector>

#include <algorithm>
#include <utility>

namespace {

// The rule that holds now, in minutes: start, end (inclusive), allowed time, allowed
// entries and kind (1 by number of entries, anything else by time).
using Kural = GecisGerekcesi::Kural;

// The visit list holds this many visits; further visits count as empty ones.
constexpr int kZiyaretListesi = 999;

// One evaluation: the working values of a single pass.
class Degerlendirme
{
public:
    Degerlendirme(const GecisOrtami &o, const QString &kartno, int cihazno)
        : m_o(o)
        , m_s(o.session)
        , m_kayit(o, &m_onBilgi)
        , m_tamKart(kartno)
        , m_kart(kartno.left(20))
        , m_cihazno(cihazno)
    {
        const QDateTime now = o.clock.now();
        m_bugun = now.date();
        m_saat = now.time();
        m_simdi = dakika(m_saat);
        m_tarih = TarihMetni(m_bugun, o.form);
        m_saatMetni = SaatMetni(m_saat, o.form);
    }

    GecisSonucu run()
    {
        if (m_o.onOkuma || m_o.kuru) {
            m_onBilgi
                = OnBilgi::oku(m_s, {m_tamKart, m_kart, m_cihazno, m_tarih, m_saatMetni, m_o.settings.kapiKontrol});
            if (m_o.kuru && m_o.kayitSiniri > 0)
                m_onBilgi.ziyaretleriKes(m_o.kayitSiniri);
            if (m_o.kuru && m_o.gecmis)
                m_onBilgi.ziyaretleriGeriAl(m_simdi);
        }
        const SqlRows sahip = sec(GecisSql::kartSahibi(m_tamKart));
        if (m_o.form == ProgramForm::Panel && sahip.failed() && sahip.errorNumber() >= 1)
            return {};
        const int kartSahibi = sahip.isEmpty() ? -1 : sahip.value(0, 0).toInt();
        const KapiBilgisi kapi = m_kayit.KapiBul(m_cihazno);
        m_kapi = kapi.kapi;
        if (m_iz) {
            m_iz->yon = kapi.yon;
            m_iz->kapi = kapi.kapi;
        }
        switch (kapi.yon) {
        case 1:
            return girisTerminali(kartSahibi);
        case 2:
            return cikisTerminali();
        default:
            return tanimsizCihaz(kartSahibi);
        }
    }

private:
    SqlRows sec(const QString &sql) { return m_kayit.select(sql); }
    QString saat(int minutes) const { return SaatMetni(dakikaSaat(minutes), m_o.form); }

    GecisSonucu girisTerminali(int kartSahibi)
    {
        if (m_o.settings.kapiKontrol) {
            const bool dolu = m_kayit.KapiDolu(m_cihazno, m_bugun);
            if (m_iz) {
                m_iz->kapiKontrol = true;
                m_iz->kapiDolu = dolu;
            }
            if (dolu)
                return giris(false, 11, kartSahibi);
        }

        const SqlRows kisi = sec(GecisSql::kisiGiris(m_kart));
        if (kisi.isEmpty())
            return giris(false, 6, kartSahibi);
        const int personel = kisi.value(0, 0).toInt();
        const int grup = kisi.value(0, 1).toInt(); // an empty group counts as 0
        if (m_iz)
            m_iz->personel = personel;

        if (sec(GecisSql::grup(grup)).isEmpty())
            return giris(false, 5, personel);
        if (m_iz)
            m_iz->grup = grup;

        const SqlRows plan = sec(GecisSql::plan(grup, m_tarih));
        if (plan.isEmpty())
            return giris(false, 4, personel);
        const int gun = plan.value(0, 0).toInt();
        if (m_iz)
            m_iz->gun = gun;

        if (m_o.onOkuma || m_o.kuru)
            m_onBilgi.kurallariOku(m_s, gun, personel, m_tarih, m_saatMetni);
        const SqlRows pencere = sec(GecisSql::pencere(gun, m_saatMetni));
        if (pencere.isEmpty())
            return giris(true, 3, personel);
        const Aralik parca = geceParcasi({dakika(pencere.value(0, 3)), dakika(pencere.value(0, 4))}, m_simdi);
        Kural kural{parca.basla, parca.bitis, dakika(pencere.value(0, 5)), pencere.value(0, 6).toInt(),
                    pencere.value(0, 2).toInt()};

        // A personal exception replaces the whole rule, but only while a window of
        // the day type holds now.
        const SqlRows ozel = sec(GecisSql::ozel(personel, m_saatMetni, m_tarih));
        if (!ozel.isEmpty())
            kural = {dakika(ozel.value(0, 3)), dakika(ozel.value(0, 4)), dakika(ozel.value(0, 5)),
                     ozel.value(0, 6).toInt(), ozel.value(0, 2).toInt(), true};
        if (m_iz)
            m_iz->kural = kural;

        const SqlRows mola = sec(GecisSql::mola(gun));
        QVector<Aralik> molalar;
        for (int i = 0; i < mola.size(); ++i)
            molalar.append({dakika(mola.value(i, 1)), dakika(mola.value(i, 2))});
        for (const Aralik &m : molalar) {
            if (m.basla <= m_simdi && m_simdi <= m.bitis) {
                if (m_iz)
                    m_iz->mola = m;
                return giris(true, 9, personel);
            }
        }

        acikZiyaretleriKapat(personel, kural, molalar);
        const auto [sayi, toplam] = kullanim(personel, kural, molalar);
        if (m_iz)
            m_iz->kullanim = {sayi, toplam};
        if (kural.tip == 1)
            return sayi < kural.girisSayisi ? giris(true, 7, personel) : giris(false, 1, personel);
        return toplam < kural.sure ? giris(true, 7, personel) : giris(false, 2, personel);
    }

    // The rows of one of the record statements of this pass: from the person's visits
    // of today read ahead, picked as the statement's conditions pick them (giris_izin
    // is 1 in all of them), or else from the server.
    template<class Kosul> SqlRows ziyaretler(int personel, const QString &sql, Kosul kosul)
    {
        const QVector<QVariantList> *bugun = m_onBilgi.ziyaretler(personel, m_tarih);
        if (!bugun)
            return m_s.select(sql);
        QVector<QVariantList> secilen;
        for (const QVariantList &r : *bugun) {
            if (kosul(r))
                secilen.append(r);
        }
        return SqlRows({"id", "giris_saat", "cikis_saat", "giris_izin", "kapi", "cikisvarmi", "ellegiris", "ellecikis"},
                       secilen);
    }

    // The person's allowed visits of today that began in this window up to now and
    // have no exit, at any door, are taken to have ended after the extra exit time,
    // or at the end of a break passed since, or now, whichever comes first.
    void acikZiyaretleriKapat(int personel, const Kural &kural, const QVector<Aralik> &molalar)
    {
        const QString basla = saat(kural.basla);
        const int from = saniye(basla), to = saniye(m_saatMetni);
        const SqlRows acik = ziyaretler(personel, GecisSql::acikZiyaretler(personel, m_tarih, basla, m_saatMetni),
                                        [&](const QVariantList &r) {
                                            return !r[1].isNull() && saniye(r[1]) >= from && saniye(r[1]) <= to
                                                   && !r[5].isNull() && r[5].toInt() == 0;
                                        });
        for (int i = 0; i < acik.size(); ++i) {
            const int giris = dakika(acik.value(i, 1));
            int cikis = std::min(m_simdi, giris + m_o.settings.ekCikisSaat);
            for (const Aralik &m : molalar) {
                if (m.bitis >= giris && m.bitis < m_simdi)
                    cikis = std::min(cikis, m.bitis);
            }
            const qint64 id = acik.value(i, 0).toLongLong();
            if (m_o.kuru || m_onBilgi.ziyaretler(personel, m_tarih)) {
                // The visits read ahead count it closed; the closing itself is written
                // with the pass's records, in their round trip (a dry run writes none).
                m_onBilgi.ziyaretKapandi(id, saat(cikis));
                if (!m_o.kuru)
                    m_kapatmalar << GecisSql::sistemKapatir(saat(cikis), id);
            } else {
                m_kayit.exec(GecisSql::sistemKapatir(saat(cikis), id));
            }
        }
        if (m_iz)
            m_iz->kapatilan = acik.size();
    }

    // The window's use: the person's allowed visits of today whose exit lies in the
    // window, with the time spent in breaks taken out. Returns (visits, minutes).
    std::pair<int, int> kullanim(int personel, const Kural &kural, const QVector<Aralik> &molalar)
    {
        const QString basla = saat(kural.basla), bitis = saat(kural.bitis);
        const int from = saniye(basla), to = saniye(bitis);
        SqlRows rows
            = ziyaretler(personel, GecisSql::kullanim(personel, m_tarih, basla, bitis), [&](const QVariantList &r) {
                  return !r[2].isNull() && saniye(r[2]) >= from && saniye(r[2]) <= to;
              });
        // Which visits fill the list depends on the server's order when there are more.
        // (A dry run keeps what it has: the server does not know the visits it closed.)
        if (rows.size() > kZiyaretListesi && m_onBilgi.ziyaretler(personel, m_tarih) && !m_o.kuru) {
            for (const QString &sql : std::exchange(m_kapatmalar, {}))
                m_kayit.exec(sql);
            rows = m_s.select(GecisSql::kullanim(personel, m_tarih, basla, bitis));
        }
        QVector<Aralik> liste(rows.size());
        for (int i = 0; i < std::min(int(rows.size()), kZiyaretListesi); ++i)
            liste[i] = {dakika(rows.value(i, 1)), dakika(rows.value(i, 2))};
        return ziyaretSay(liste, molalar);
    }

    GecisSonucu cikisTerminali()
    {
        const SqlRows kisi = sec(GecisSql::kisiCikis(m_kart));
        if (kisi.isEmpty()) {
            std::optional<GirisCikisKaydi> k;
            if (m_o.settings.izinsizleriKaydet) {
                k = kayit(-1, -1, 6);
                k->cikisSaat = m_saat;
                k->cikisvarmi = 1;
            }
            return yaz(4, 6, k);
        }
        const int personel = kisi.value(0, 0).toInt();
        if (m_iz)
            m_iz->personel = personel;
        const SqlRows acik = ziyaretler(personel, GecisSql::cikisAcik(personel, m_tarih),
                                        [](const QVariantList &r) { return !r[5].isNull() && r[5].toInt() == 0; });
        if (acik.isEmpty()) {
            GirisCikisKaydi k = kayit(personel, 1, 10);
            // The entry is placed the extra exit time before the exit, but never before
            // midnight of the exit's day: an exit soon after midnight keeps its date and
            // gets the entry 00:00.
            k.girisSaat = dakikaSaat(std::clamp(m_simdi - m_o.settings.ekCikisSaat, 0, m_simdi));
            k.cikisSaat = m_saat;
            k.cikisvarmi = 1;
            k.ellegiris = 1;
            k.ellecikis = 1;
            return yaz(3, 10, k);
        }
        // The last open visit returned is the one this exit ends.
        return yaz(3, 7, std::nullopt,
                   {GecisSql::cikisKapatir(saat(m_simdi), acik.value(acik.size() - 1, 0).toLongLong())});
    }

    GecisSonucu tanimsizCihaz(int kartSahibi)
    {
        std::optional<GirisCikisKaydi> k;
        if (m_o.settings.izinsizleriKaydet) {
            k = kayit(kartSahibi, 0, 8);
            k->cikisSaat = m_saat;
        }
        return yaz(5, 8, k);
    }

    // An entry, allowed or refused: the movement row, then always an entry/exit record.
    GecisSonucu giris(bool izinli, int mesaj, int personel)
    {
        GirisCikisKaydi k = kayit(personel, izinli ? 1 : 0, mesaj);
        k.girisSaat = m_saat;
        return yaz(izinli ? 1 : 2, mesaj, k);
    }

    // Records the outcome: the movement row with the verdict, then the entry/exit
    // record where one is due, after the writes that must come first.
    GecisSonucu yaz(int gecisdurum, int mesaj, const std::optional<GirisCikisKaydi> &k,
                    const QStringList &oncekiler = {})
    {
        const int izin = gecisdurum == 1 || gecisdurum == 3 ? 1 : 2;
        if (!m_o.kuru && m_o.kayitOncesi && !m_o.kayitOncesi())
            return {false, gecisdurum, mesaj};
        if (!m_o.kuru)
            m_kayit.HareketVeKayitYaz(m_kapatmalar + oncekiler, m_cihazno, gecisdurum, izin, mesaj, m_kapi, m_saat,
                                      m_bugun, m_kart, k);
        return {true, gecisdurum, mesaj};
    }

    GirisCikisKaydi kayit(int personel, int girisIzin, int mesaj) const
    {
        GirisCikisKaydi k;
        k.personelId = personel;
        k.kartno = m_kart;
        k.kapi = m_kapi;
        k.girisIzin = girisIzin;
        k.mesaj = mesaj;
        k.tarih = m_bugun;
        return k;
    }

    const GecisOrtami &m_o;
    SqlSession &m_s;
    OnBilgi m_onBilgi;
    GecisKayitlari m_kayit;
    GecisGerekcesi *const m_iz = m_o.gerekce;
    const QString m_tamKart; // as the terminal gave it: the first lookup only
    const QString m_kart;    // at most 20 characters: every later lookup and record
    const int m_cihazno;
    int m_kapi = -1;
    QDate m_bugun;
    QTime m_saat;
    int m_simdi = 0;
    QString m_tarih;          // today, as the program writes dates
    QString m_saatMetni;      // now, as the program writes times
    QStringList m_kapatmalar; // open visits closed by this entry, written with its records
};

} // namespace

GecisSonucu GecisKontrol(const GecisOrtami &ortam, const QString &kartno, int cihazno)
{
    return Degerlendirme(ortam, kartno, cihazno).run();
}
