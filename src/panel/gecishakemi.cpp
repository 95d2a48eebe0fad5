#include "gecishakemi.h"

#include "anlikkopya.h"
#include "gecisgunlugu.h"
#include "gunluktelafi.h"
#include "programfolder.h"

#include "kapiacilmadi.h"
#include "numaraligecis.h"

#include "baglantisoketi.h"
#include "database.h"
#include "dberror.h"
#include "geciskontrol.h"
#include "gecisortami.h"
#include "logreader.h"
#include "panelsorgu.h"
#include "sqlliteral.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/socket.h>

namespace {

const QString kNedenSure = QStringLiteral("Sistem meşgul: süresi içinde karar verilemedi");
const QString kNedenKuyruk = QStringLiteral("Sistem meşgul: cihazın geçiş kuyruğu dolu");
const QString kNedenVeritabani = QStringLiteral("Sistem meşgul: veritabanına ulaşılamadı");
const QString kNedenKapanis = QStringLiteral("Panel kapanıyor: geçiş değerlendirilmedi");
const QString kNedenCihazYok = QStringLiteral("Cihaz bırakıldı: geçiş değerlendirilmedi");
const QString kNotGec = QStringLiteral("Karar süresinden sonra geldi: geçiş kaydedildi, kapıya gönderilmedi");

QList<std::pair<QString, QString>> logBolumu(const GecisIstegi &g, const QString &neden)
{
    QList<std::pair<QString, QString>> b{
        {QStringLiteral("Cihaz"), QString::number(g.cihazno)},
        {QStringLiteral("Kart"), g.kartno},
        {QStringLiteral("Zaman"), g.varis.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))},
        {QStringLiteral("Neden"), neden},
    };
    if (g.gecisNo != 0)
        b.append({QStringLiteral("GecisNo"), QString::number(g.gecisNo)});
    return b;
}

// A verdict that a terminal too slow for its passes never got: its pass is recorded,
// or refused in "Log.ini", already.
QList<std::pair<QString, QString>> komutDustu(int cihazno, const KomutKuyrugu::Karar &karar)
{
    return {{QStringLiteral("Cihaz"), QString::number(cihazno)},
            {QStringLiteral("Kart"), karar.kartno},
            {QStringLiteral("Not"), QStringLiteral("Komut beklemede kaldı, karar cihaza gönderilmedi")}};
}

QString baglantiAdi(const char *ne)
{
    static std::atomic<int> sayac{0};
    return QStringLiteral("sorvanipanel-%1-%2").arg(QLatin1String(ne)).arg(sayac++);
}

} // namespace

GecisHakemi::GecisHakemi(const Ayar &ayar, const Clock &clock, std::function<void()> uyandir)
    : m_ayar(ayar)
    , m_clock(clock)
    , m_uyandir(std::move(uyandir))
    , m_kopyaDosyasi(ProgramFolder::file(QStringLiteral("anlikkopya.sqlite")))
    , m_hazirKopya(ProgramFolder::file(QStringLiteral("anlikkopya-hazir.sqlite")))
    , m_gunlukDosyasi(ProgramFolder::file(QStringLiteral("gecisgunlugu.sqlite")))
{
    m_bekci.start([this] { bekciCalis(); });
    m_hakem.start([this] { hakemCalis(); });
    // Also when offline judging is off: a journal left from when it was on is still written.
    m_arka.start([this] { arkaCalis(); });
}

GecisHakemi::~GecisHakemi()
{
    sonlandir();
    sonunuBekle();
}

void GecisHakemi::cihazEkle(int cihazno, std::shared_ptr<KomutKuyrugu> kuyruk)
{
    std::lock_guard lock(m_mutex);
    m_terminaller[cihazno].kuyruk = std::move(kuyruk);
}

void GecisHakemi::cihazBirak(int cihazno)
{
    std::vector<Ret> retler;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_terminaller.find(cihazno);
        if (it == m_terminaller.end())
            return;
        for (Bekleyen &b : it->second.gecisler)
            retler.push_back({std::move(b.gecis), nullptr, kNedenCihazYok});
        m_terminaller.erase(it);
    }
    reddet(retler);
}

void GecisHakemi::ekle(GecisIstegi gecis)
{
    // The judge has nine tenths of the time; the rest carries a refusal to the door.
    const auto son = Saat::now() + std::chrono::milliseconds(m_ayar.sure - m_ayar.sure / 10);
    const bool saklanan = gecis.saklanan && gecis.gecisNo != 0;
    {
        // Refusals go to the watch: the caller, the UI thread under a flood, only queues.
        std::lock_guard lock(m_mutex);
        const auto it = m_terminaller.find(gecis.cihazno);
        if (m_son || it == m_terminaller.end()) {
            m_retler.push_back({std::move(gecis), nullptr, m_son ? kNedenKapanis : kNedenCihazYok});
        } else {
            Terminal &t = it->second;
            // The bound counts the passes whose doors still wait for a verdict.
            const auto bekleyenKapi = [](const Bekleyen &b) {
                return !b.kapiReddedildi;
            };
            if (saklanan) {
                // Its door waits for nothing; the terminal bounds what it keeps.
                t.gecisler.push_back({std::move(gecis), Saat::time_point::max(), true});
            } else {
                if (std::count_if(t.gecisler.begin(), t.gecisler.end(), bekleyenKapi) >= m_ayar.kuyrukSiniri) {
                    const auto en = std::find_if(t.gecisler.begin(), t.gecisler.end(), bekleyenKapi);
                    m_retler.push_back({en->gecis, t.kuyruk, kNedenKuyruk});
                    kapidaReddet(t.gecisler, en);
                }
                t.gecisler.push_back({std::move(gecis), son});
            }
        }
    }
    m_hakemUyan.notify_one();
    m_bekciUyan.notify_one();
}

int GecisHakemi::bekleyen() const
{
    std::lock_guard lock(m_mutex);
    size_t n = m_isleniyor ? 1 : 0;
    for (const auto &[no, t] : m_terminaller)
        n += t.gecisler.size();
    return int(n);
}

std::vector<HakemOlayi> GecisHakemi::olaylariAl()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_olaylar, {});
}

void GecisHakemi::sonlandir()
{
    std::vector<Ret> retler;
    {
        std::lock_guard lock(m_mutex);
        if (m_son)
            return;
        m_son = true;
        if (m_arkaSoket >= 0)
            ::shutdown(m_arkaSoket, SHUT_RDWR);
        for (auto &[no, t] : m_terminaller) {
            for (Bekleyen &b : t.gecisler)
                retler.push_back({std::move(b.gecis), nullptr, kNedenKapanis});
            t.gecisler.clear();
        }
    }
    m_hakemUyan.notify_all();
    m_bekciUyan.notify_all();
    m_arkaUyan.notify_all();
    reddet(retler);
}

void GecisHakemi::sonunuBekle()
{
    m_hakem.join();
    m_bekci.join();
    m_arka.join();
}

std::map<int, GecisHakemi::Terminal>::iterator GecisHakemi::siradaki()
{
    // The terminals in the order of their numbers, starting after the one served last.
    const auto sonraki = m_terminaller.upper_bound(m_sonHizmet);
    for (auto it = sonraki; it != m_terminaller.end(); ++it) {
        if (!it->second.gecisler.empty())
            return it;
    }
    for (auto it = m_terminaller.begin(); it != sonraki; ++it) {
        if (!it->second.gecisler.empty())
            return it;
    }
    return m_terminaller.end();
}

void GecisHakemi::hakemCalis()
{
    m_gunluk = std::make_unique<GecisGunlugu>(m_gunlukDosyasi, baglantiAdi("gunluk"));
    // Entries left by an earlier run come first: the passes after them are judged from
    // the copy that holds them, until they are written.
    const int n = m_gunluk->sayi();
    m_gunlukSayisi = n;
    if (n > 0)
        cevrimdisiOl();
    baglan();
    for (;;) {
        Bekleyen b;
        {
            std::unique_lock lock(m_mutex);
            m_hakemUyan.wait(lock, [this] {
                return m_son || !m_acilmayanlar.empty() || siradaki() != m_terminaller.end()
                       || (m_cevrimdisi && m_sunucuCevap);
            });
            if (m_son)
                break;
            if (m_cevrimdisi && m_sunucuCevap && m_acilmayanlar.empty() && siradaki() == m_terminaller.end()) {
                // The journal is written: back to the server without waiting for a pass.
                lock.unlock();
                cevrimdisiMi();
                continue;
            }
            if (!m_acilmayanlar.empty()) {
                const auto kapilar = std::exchange(m_acilmayanlar, {});
                lock.unlock();
                kapilariGeriAl(kapilar);
                continue;
            }
            const auto it = siradaki();
            m_sonHizmet = it->first;
            b = std::move(it->second.gecisler.front());
            it->second.gecisler.pop_front();
            // One refused at its door already has a deadline of its own for the judging,
            // so that a statement that hangs is cut for it too.
            if (b.kapiReddedildi)
                b.son = Saat::now() + std::chrono::milliseconds(m_ayar.sure - m_ayar.sure / 10);
            m_isleniyor = b;
            m_gecti = false;
        }
        m_bekciUyan.notify_one();
        yargila(b);
    }
    baglantiyiKapat();
    kopyayiKapat();
    m_gunluk.reset();
    m_bekciUyan.notify_all();
}

void GecisHakemi::yargila(const Bekleyen &b)
{
    if (cevrimdisiMi()) {
        cevrimdisiYargila(b);
        return;
    }
    m_karar.reset();
    bool kaydedildi = false;
    if (!m_ortam && !baglan() && m_ayar.cevrimdisi && kopyaAc()) {
        cevrimdisiOl();
        cevrimdisiYargila(b);
        return;
    }
    if (m_ortam) {
        // Handed to the copy early only when there is one: else the server has until the deadline.
        if (m_ayar.cevrimdisi && kopyaAc()) {
            std::lock_guard lock(m_mutex);
            m_esik = Saat::now() + std::chrono::milliseconds(m_ayar.cevrimdisiEsik);
            m_kesildi = false;
            m_yaziyor = false;
        }
        m_bekciUyan.notify_one();
        auto &oturum = static_cast<PanelSqlSession &>(*m_session);
        oturum.hatalariSifirla();
        m_gecisSaati.set(b.gecis.varis);
        std::optional<NumaraliGecisSonucu> numarali;
        try {
            if (b.gecis.gecisNo != 0)
                numarali = NumaraliGecisKontrol(*m_ortam, b.gecis.numarali());
            else
                GecisKontrol(*m_ortam, b.gecis.kartno, b.gecis.cihazno);
        } catch (const std::exception &) {
            // A failed statement is in "Log.ini" already; the pass is refused below.
        }
        bool kesildi = false;
        bool yaziyor = false;
        {
            std::lock_guard lock(m_mutex);
            kesildi = std::exchange(m_kesildi, false);
            yaziyor = m_yaziyor;
            m_esik = Saat::time_point::max();
        }
        // A link found dead (the server stopped since the last pass) is no answer either.
        const bool koptu = m_ayar.cevrimdisi && !yaziyor && oturum.koptu();
        if ((kesildi || koptu) && kopyaAc()) {
            // The server did not answer before the records began: nothing of the pass
            // is written there, and the copy decides it.
            baglantiyiKapat();
            cevrimdisiOl();
            cevrimdisiYargila(b);
            return;
        }
        if (numarali == NumaraliGecisSonucu::ZatenVardi && oturum.hatalar() == 0) {
            // Recorded before a dropped link or a restart: the terminal only waits for
            // the acknowledgement; the person went through long ago.
            std::shared_ptr<KomutKuyrugu> kuyruk;
            {
                std::lock_guard lock(m_mutex);
                m_isleniyor.reset();
                m_gecti = false;
                if (const auto it = m_terminaller.find(b.gecis.cihazno); it != m_terminaller.end())
                    kuyruk = it->second.kuyruk;
            }
            m_bekciUyan.notify_one();
            if (kuyruk)
                kuyruk->onayla(b.gecis.gecisNo);
            tekrarOlayi(b.gecis);
            return;
        }
        // Recorded: the verdict came, and no statement of the pass failed on the way.
        kaydedildi = m_karar && oturum.hatalar() == 0 && (!numarali || *numarali == NumaraliGecisSonucu::Kaydedildi);
        if (!kaydedildi)
            baglantiyiKapat(); // cut or failing: opened anew for the next pass
    }

    std::shared_ptr<KomutKuyrugu> kuyruk;
    bool gecti = false;
    {
        std::lock_guard lock(m_mutex);
        gecti = m_gecti;
        m_isleniyor.reset();
        m_gecti = false;
        const auto it = m_terminaller.find(b.gecis.cihazno);
        if (it != m_terminaller.end())
            kuyruk = it->second.kuyruk;
    }
    m_bekciUyan.notify_one();

    const bool kapiHayir = gecti || b.kapiReddedildi; // the door was told no already
    if (b.gecis.gecisNo != 0 && !kaydedildi) {
        if (!kapiHayir)
            reddet({{b.gecis, kuyruk, kNedenVeritabani}});
        yeniden(b);
        return;
    }
    if (kapiHayir) {
        // Refused at its door already; a record written meanwhile is noted beside it. A
        // numbered pass is recorded on purpose: its allowed entry is taken back, as a
        // door that did not open, and the terminal may let it go.
        if (kaydedildi) {
            if (b.gecis.gecisNo != 0) {
                try {
                    if (b.gecis.saklanan)
                        SaklananGecisKapiAcilmadi(*m_ortam, b.gecis.cihazno, b.gecis.kartno);
                    else
                        KapiAcilmadi(*m_ortam, b.gecis.cihazno, b.gecis.kartno);
                } catch (const std::exception &) {
                    // In "Log.ini" already.
                }
            }
            if (!b.gecis.saklanan)
                LogaEkle({logBolumu(b.gecis, kNotGec)}, m_clock.now());
            if (kuyruk && b.gecis.gecisNo != 0)
                kuyruk->onayla(b.gecis.gecisNo);
        }
        return;
    }
    if (!kaydedildi) {
        reddet({{b.gecis, kuyruk, kNedenVeritabani}});
        return;
    }
    kararGonder(b.gecis, kuyruk);
}

void GecisHakemi::kararGonder(const GecisIstegi &gecis, const std::shared_ptr<KomutKuyrugu> &kuyruk)
{
    if (kuyruk) {
        if (const auto dusen = kuyruk->ekle(m_karar->izin, gecis.kartno, m_karar->isim))
            LogaEkle({komutDustu(gecis.cihazno, *dusen)}, m_clock.now());
        if (gecis.gecisNo != 0)
            kuyruk->onayla(gecis.gecisNo);
    }
    olay({gecis, true, m_karar->izin, m_karar->isim, {}});
}

void GecisHakemi::yeniden(const Bekleyen &b)
{
    std::unique_lock lock(m_mutex);
    const auto it = m_terminaller.find(b.gecis.cihazno);
    if (m_son || it == m_terminaller.end())
        return; // the terminal keeps it for the next link
    it->second.gecisler.push_front({b.gecis, Saat::time_point::max(), true});
    // The database did not take it: a moment before the next try, so that a server
    // that refuses connections is not asked in a loop.
    m_hakemUyan.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_son; });
}

void GecisHakemi::kapiAcilmadi(int cihazno, const QString &kartno)
{
    {
        std::lock_guard lock(m_mutex);
        m_acilmayanlar.emplace_back(cihazno, kartno);
    }
    m_hakemUyan.notify_one();
}

void GecisHakemi::kapilariGeriAl(const std::vector<std::pair<int, QString>> &kapilar)
{
    for (const auto &[cihazno, kartno] : kapilar) {
        if (m_cevrimdisi) {
            // Taken back in the copy, and written to the database with the journal.
            GecisGunlugu::Kayit k;
            k.tur = GecisGunlugu::Tur::KapiAcilmadi;
            k.varis = m_clock.now();
            k.kartno = kartno;
            k.cihazno = cihazno;
            if (kopyaAc()) {
                try {
                    KapiAcilmadi(*m_kopyaOrtam, cihazno, kartno);
                } catch (const std::exception &) {
                    // The copy is only the copy: the journal still takes it back in the database.
                }
            }
            if (m_gunluk->ekle(k)) {
                ++m_eklenen;
                m_gunlukSayisi = m_gunluk->sayi();
            }
            m_arkaUyan.notify_one();
            continue;
        }
        if (!m_ortam && !baglan())
            return; // logged by the failed connection; nothing to take back without one
        try {
            m_gecisSaati.set(m_clock.now());
            KapiAcilmadi(*m_ortam, cihazno, kartno);
        } catch (const std::exception &) {
            // In "Log.ini" already.
        }
    }
}

bool GecisHakemi::kaydedilsinMi()
{
    // A pass refused at its deadline while it was being judged stays unrecorded: the
    // door was told no. A numbered one is recorded all the same, and taken back as a
    // door that did not open. One handed to the copy is not written here either; once
    // its records begin, it is not handed over any more.
    std::lock_guard lock(m_mutex);
    if (m_kesildi)
        return false;
    m_yaziyor = true;
    return !m_gecti || (m_isleniyor && m_isleniyor->gecis.gecisNo != 0);
}

std::deque<GecisHakemi::Bekleyen>::iterator GecisHakemi::kapidaReddet(std::deque<Bekleyen> &gecisler,
                                                                      std::deque<Bekleyen>::iterator it)
{
    if (it->gecis.gecisNo == 0)
        return gecisler.erase(it);
    it->kapiReddedildi = true;
    it->son = Saat::time_point::max();
    return ++it;
}

void GecisHakemi::cihazagonder(int /*cihazno*/, int izin, const QString &isim, const QString & /*kartno*/)
{
    m_karar = Karar{izin, isim};
}

bool GecisHakemi::baglan()
{
    static std::atomic<int> sayac{0};
    const QString ad = QStringLiteral("sorvanipanel-hakem-%1").arg(sayac++);
    baglantiyiKapat();
    ConnectionParams p = m_ayar.baglanti;
    // A server that does not answer is given up in about the time a pass may wait, also
    // in the handshake, which the watch cannot cut (the socket is not known yet); the
    // watch cuts a statement at its pass's deadline anyway.
    p.connectTimeout = std::max(1, (m_ayar.sure + 999) / 1000);
    p.ioTimeout = p.connectTimeout;
    try {
        m_db = Database::open(p, ad);
    } catch (const DbError &) {
        m_db = QSqlDatabase();
        Database::close(ad);
        return false;
    }
    m_session = std::make_unique<PanelSqlSession>(m_db, m_clock);
    m_ortam = std::make_unique<GecisOrtami>(*m_session, m_gecisSaati);
    m_ortam->form = ProgramForm::Panel;
    m_ortam->settings = m_ayar.motor;
    m_ortam->alici = this;
    m_ortam->kayitOncesi = [this] {
        return kaydedilsinMi();
    };
    const int soket = baglantiSoketi(m_db);
    std::lock_guard lock(m_mutex);
    m_soket = soket;
    return true;
}

void GecisHakemi::baglantiyiKapat()
{
    {
        // No cut may reach the socket once it is closed and its number given again.
        std::lock_guard lock(m_mutex);
        m_soket = -1;
    }
    if (!m_db.isValid())
        return;
    const QString ad = m_db.connectionName();
    m_ortam.reset();
    m_session.reset();
    m_db = QSqlDatabase();
    Database::close(ad);
}

void GecisHakemi::bekciCalis()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_son && !m_isleniyor && m_hakem.finished() && m_retler.empty())
            return;
        const Saat::time_point simdi = Saat::now();
        std::optional<Saat::time_point> enYakin;
        const auto yakin = [&enYakin](Saat::time_point t) {
            enYakin = enYakin ? std::min(*enYakin, t) : t;
        };
        std::vector<Ret> retler = std::exchange(m_retler, {});
        for (auto &[no, t] : m_terminaller) {
            for (auto b = t.gecisler.begin(); b != t.gecisler.end();) {
                if (b->kapiReddedildi) {
                    ++b;
                } else if (b->son > simdi) {
                    yakin(b->son);
                    break; // the later ones came later
                } else {
                    retler.push_back({b->gecis, t.kuyruk, kNedenSure});
                    b = kapidaReddet(t.gecisler, b);
                }
            }
        }
        if (m_isleniyor && !m_gecti && !m_kesildi && !m_yaziyor && m_esik != Saat::time_point::max()) {
            // The server has not answered the pass before its records: the judge takes it
            // to the copy, and its hung statement is cut.
            if (m_esik <= simdi) {
                m_kesildi = true;
                if (m_soket >= 0)
                    ::shutdown(m_soket, SHUT_RDWR);
            } else {
                yakin(m_esik);
            }
        }
        if (m_isleniyor && !m_gecti) {
            if (m_isleniyor->son <= simdi) {
                m_gecti = true;
                const auto it = m_terminaller.find(m_isleniyor->gecis.cihazno);
                if (!m_isleniyor->kapiReddedildi)
                    retler.push_back(
                        {m_isleniyor->gecis, it == m_terminaller.end() ? nullptr : it->second.kuyruk, kNedenSure});
                // A statement that hangs would hold every later pass: its connection is cut,
                // and the judge opens a new one.
                if (m_soket >= 0)
                    ::shutdown(m_soket, SHUT_RDWR);
            } else {
                yakin(m_isleniyor->son);
            }
        }
        if (!retler.empty()) {
            lock.unlock();
            reddet(retler);
            lock.lock();
            continue;
        }
        if (m_son && !m_isleniyor)
            m_bekciUyan.wait_for(lock, std::chrono::milliseconds(50)); // the judge is ending
        else if (enYakin)
            m_bekciUyan.wait_until(lock, *enYakin);
        else
            m_bekciUyan.wait(lock);
    }
}

void GecisHakemi::reddet(const std::vector<Ret> &retler)
{
    if (retler.empty())
        return;
    // The door first, then the log.
    QList<QList<std::pair<QString, QString>>> bolumler;
    for (const Ret &r : retler) {
        if (!r.kuyruk)
            continue;
        if (const auto dusen = r.kuyruk->mesgul(r.gecis.kartno))
            bolumler.append(komutDustu(r.gecis.cihazno, *dusen));
    }
    for (const Ret &r : retler)
        bolumler.append(logBolumu(r.gecis, r.neden));
    LogaEkle(bolumler, m_clock.now());
    // A numbered pass is acknowledged once it is recorded, not at its refusal: the
    // terminal keeps it until then.
    for (const Ret &r : retler)
        olay({r.gecis, false, 2, {}, r.neden});
}

void GecisHakemi::tekrarOlayi(const GecisIstegi &gecis)
{
    HakemOlayi o;
    o.gecis = gecis;
    o.tekrar = true;
    olay(std::move(o));
}

void GecisHakemi::olay(HakemOlayi o)
{
    {
        std::lock_guard lock(m_mutex);
        m_olaylar.push_back(std::move(o));
    }
    if (m_uyandir)
        m_uyandir();
}

bool GecisHakemi::kopyaAc()
{
    if (!m_gunluk || !m_gunluk->acik())
        return false;
    // A fresher copy replaces the one in use only while the journal is empty: until its
    // entries are in the database, only the copy in use holds them.
    if (QFile::exists(m_hazirKopya) && m_gunluk->sayi() == 0) {
        kopyayiKapat();
        std::rename(QFile::encodeName(m_hazirKopya).constData(), QFile::encodeName(m_kopyaDosyasi).constData());
    }
    if (m_kopyaOrtam)
        return true;
    if (!QFile::exists(m_kopyaDosyasi))
        return false;
    const QString ad = baglantiAdi("kopya");
    try {
        m_kopyaDb = AnlikKopya::ac(m_kopyaDosyasi, ad);
    } catch (const DbError &) {
        m_kopyaDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(ad);
        return false;
    }
    m_kopyaSession = std::make_unique<KopyaSqlSession>(m_kopyaDb);
    m_kopyaOrtam = std::make_unique<GecisOrtami>(*m_kopyaSession, m_gecisSaati);
    m_kopyaOrtam->form = ProgramForm::Panel;
    m_kopyaOrtam->settings = m_ayar.motor;
    m_kopyaOrtam->alici = this;
    // Each lookup its own statement: the read ahead is written for the server.
    m_kopyaOrtam->onOkuma = false;
    return true;
}

void GecisHakemi::kopyayiKapat()
{
    if (!m_kopyaDb.isValid())
        return;
    const QString ad = m_kopyaDb.connectionName();
    m_kopyaOrtam.reset();
    m_kopyaSession.reset();
    m_kopyaDb.close();
    m_kopyaDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(ad);
}

bool GecisHakemi::cevrimdisiMi()
{
    if (!m_cevrimdisi)
        return false;
    if (m_sunucuCevap) {
        if (m_gunluk->sayi() == 0) {
            m_cevrimdisi = false;
            m_gunlukSayisi = 0;
            durumuYaz(QStringLiteral("Veritabanı cevap veriyor: geçişler yeniden veritabanından değerlendiriliyor"));
            return false;
        }
        // Judged from the copy since: asked again once the journal is written.
        m_sunucuCevap = false;
    }
    return true;
}

void GecisHakemi::cevrimdisiOl()
{
    m_sunucuCevap = false;
    if (m_cevrimdisi.exchange(true))
        return;
    durumuYaz(QStringLiteral("Veritabanı cevap vermiyor: geçişler çevrimdışı değerlendiriliyor"));
    m_arkaUyan.notify_one();
}

void GecisHakemi::durumuYaz(const QString &durum)
{
    LogaEkle({{{QStringLiteral("Durum"), durum},
               {QStringLiteral("GunluktekiGecisler"), QString::number(m_gunlukSayisi.load())}}},
             m_clock.now());
}

void GecisHakemi::cevrimdisiYargila(const Bekleyen &b)
{
    m_karar.reset();
    bool kaydedildi = false;
    bool zatenVardi = false;
    bool gecti = false;
    if (b.gecis.gecisNo != 0 && m_gunluk->numaraliVar(b.gecis.numarali())) {
        zatenVardi = true; // sent again: the journal has it, the door heard its verdict
    } else if (kopyaAc()) {
        m_gecisSaati.set(b.gecis.varis);
        KopyaSqlSession &s = *m_kopyaSession;
        try {
            s.exec(QStringLiteral("begin"));
            // Sent again after its entry left the journal, or recorded online today.
            if (b.gecis.gecisNo != 0
                && s.select(QStringLiteral("select count(*) from terminal_gecisleri where ")
                            + NumaraliGecisKosulu(b.gecis.numarali()))
                           .value(0, 0)
                           .toInt()
                       > 0) {
                s.exec(QStringLiteral("rollback"));
                zatenVardi = true;
            } else {
                GecisKontrol(*m_kopyaOrtam, b.gecis.kartno, b.gecis.cihazno);
                {
                    std::lock_guard lock(m_mutex);
                    gecti = m_gecti;
                }
                if (m_karar) {
                    GecisGunlugu::Kayit k;
                    k.varis = b.gecis.varis;
                    k.kartno = b.gecis.kartno;
                    k.cihazno = b.gecis.cihazno;
                    k.gecisNo = b.gecis.gecisNo;
                    k.okuma = b.gecis.okuma;
                    // What the door got: no, when it was refused before the verdict came.
                    k.izin = gecti || b.kapiReddedildi ? 2 : m_karar->izin;
                    k.isim = m_karar->isim;
                    if (k.izin != m_karar->izin)
                        KapiAcilmadi(*m_kopyaOrtam, b.gecis.cihazno, b.gecis.kartno);
                    if (b.gecis.gecisNo != 0)
                        s.exec(NumaraliGecisEkle(b.gecis.numarali(), b.gecis.varis));
                    if (m_gunluk->ekle(k)) {
                        ++m_eklenen;
                        s.exec(QStringLiteral("commit"));
                        kaydedildi = true;
                    }
                }
                if (!kaydedildi)
                    s.exec(QStringLiteral("rollback"));
            }
        } catch (const DbError &e) {
            HataKaydet(e.sql(), e.number(), m_clock.now());
            try {
                s.exec(QStringLiteral("rollback"));
            } catch (const DbError &) {
            }
        }
        m_gunlukSayisi = m_gunluk->sayi();
        m_arkaUyan.notify_one();
    }

    std::shared_ptr<KomutKuyrugu> kuyruk;
    {
        std::lock_guard lock(m_mutex);
        gecti = m_gecti;
        m_isleniyor.reset();
        m_gecti = false;
        if (const auto it = m_terminaller.find(b.gecis.cihazno); it != m_terminaller.end())
            kuyruk = it->second.kuyruk;
    }
    m_bekciUyan.notify_one();

    if (zatenVardi || (kaydedildi && (gecti || b.kapiReddedildi))) {
        // In the journal, and the door has heard no or its verdict already.
        if (kuyruk && b.gecis.gecisNo != 0)
            kuyruk->onayla(b.gecis.gecisNo);
        if (zatenVardi) {
            TekrarGecisLogla(b.gecis.numarali(), m_clock.now());
            tekrarOlayi(b.gecis);
        }
        return;
    }
    if (!kaydedildi) {
        if (!gecti && !b.kapiReddedildi)
            reddet({{b.gecis, kuyruk, kNedenVeritabani}});
        if (b.gecis.gecisNo != 0)
            yeniden(b);
        return;
    }
    kararGonder(b.gecis, kuyruk);
}

void GecisHakemi::kopyayiYenile()
{
    {
        std::lock_guard lock(m_mutex);
        m_kopyaYenile = true;
    }
    m_arkaUyan.notify_one();
}

void GecisHakemi::arkaCalis()
{
    GecisGunlugu gunluk(m_gunlukDosyasi, baglantiAdi("gunluk-arka"));
    QSqlDatabase db;
    std::unique_ptr<SqlSession> s;
    const auto kapat = [&] {
        {
            std::lock_guard lock(m_mutex);
            m_arkaSoket = -1;
        }
        if (!db.isValid())
            return;
        const QString ad = db.connectionName();
        s.reset();
        db = QSqlDatabase();
        Database::close(ad);
    };
    std::optional<Saat::time_point> sonYenileme;
    TelafiDenemesi deneme;
    for (;;) {
        bool yenile = false;
        {
            std::unique_lock lock(m_mutex);
            m_arkaUyan.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_son || m_kopyaYenile; });
            if (m_son)
                break;
            yenile = std::exchange(m_kopyaYenile, false);
        }
        const bool telafi = m_cevrimdisi || gunluk.sayi() > 0;
        yenile = m_ayar.cevrimdisi
                 && (yenile || !sonYenileme
                     || Saat::now() - *sonYenileme >= std::chrono::milliseconds(m_ayar.kopyaAraligi));
        if (!telafi && !yenile)
            continue;
        if (!db.isValid()) {
            const QString ad = baglantiAdi("arka");
            ConnectionParams p = m_ayar.baglanti;
            p.connectTimeout = 2;
            p.ioTimeout = 10; // a frozen server holds the catch-up no longer
            try {
                db = Database::open(p, ad);
            } catch (const DbError &) {
                db = QSqlDatabase();
                Database::close(ad);
                if (!telafi)
                    sonYenileme = Saat::now(); // tried; again at the next interval
                continue;
            }
            s = std::make_unique<SqlSession>(db);
            const int soket = baglantiSoketi(db);
            std::lock_guard lock(m_mutex);
            if (m_son)
                ::shutdown(soket, SHUT_RDWR);
            m_arkaSoket = soket;
        }
        try {
            // In order, each entry gone from the journal only once its records are committed.
            int yazilan = 0;
            while (const std::optional<GecisGunlugu::Kayit> k = gunluk.ilk()) {
                try {
                    TelafiYaz(*s, *k, m_ayar.motor);
                } catch (const DbError &e) {
                    if (!deneme.birak(k->sira, e))
                        throw;
                    HataKaydet(e.sql(), e.number(), m_clock.now());
                    LogaEkle({YazilamadiBolumu(*k, e)}, m_clock.now());
                }
                gunluk.sil(k->sira);
                m_gunlukSayisi = gunluk.sayi();
                ++yazilan;
                std::lock_guard lock(m_mutex);
                if (m_son)
                    break;
            }
            if (yazilan > 0)
                LogaEkle({{{QStringLiteral("Durum"), QStringLiteral("Çevrimdışı geçişler veritabanına yazıldı")},
                           {QStringLiteral("Yazilan"), QString::number(yazilan)},
                           {QStringLiteral("GunluktekiGecisler"), QString::number(m_gunlukSayisi.load())}}},
                         m_clock.now());
            if (gunluk.sayi() == 0 && m_cevrimdisi && !m_sunucuCevap) {
                {
                    std::lock_guard lock(m_mutex);
                    m_sunucuCevap = true;
                }
                m_hakemUyan.notify_one();
            }
            if (yenile && gunluk.sayi() == 0) {
                const quint64 eklenen = m_eklenen;
                QString hata;
                const QString yeni = m_hazirKopya + QStringLiteral(".tmp");
                if (AnlikKopya::olustur(*s, m_clock.now().date(), yeni, &hata)) {
                    // A copy that missed a pass judged from the old one meanwhile is not taken.
                    if (m_eklenen == eklenen)
                        std::rename(QFile::encodeName(yeni).constData(), QFile::encodeName(m_hazirKopya).constData());
                    else
                        QFile::remove(yeni);
                } else {
                    HataKaydet(hata, 0, m_clock.now());
                    kapat(); // perhaps lost on the way: opened anew next time
                }
                sonYenileme = Saat::now();
            }
        } catch (const DbError &e) {
            HataKaydet(e.sql(), e.number(), m_clock.now());
            kapat();
        }
    }
    kapat();
}
