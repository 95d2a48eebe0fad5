#include "gecishakemi.h"

#include "kapiacilmadi.h"
#include "numaraligecis.h"

#include "baglantisoketi.h"
#include "database.h"
#include "dberror.h"
#include "geciskontrol.h"
#include "gecisortami.h"
#include "logreader.h"
#include "panelsorgu.h"

#include <algorithm>
#include <atomic>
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

} // namespace

GecisHakemi::GecisHakemi(const Ayar &ayar, const Clock &clock, std::function<void()> uyandir)
    : m_ayar(ayar)
    , m_clock(clock)
    , m_uyandir(std::move(uyandir))
{
    m_bekci.start([this] { bekciCalis(); });
    m_hakem.start([this] { hakemCalis(); });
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
            if (std::count_if(t.gecisler.begin(), t.gecisler.end(), bekleyenKapi) >= m_ayar.kuyrukSiniri) {
                const auto en = std::find_if(t.gecisler.begin(), t.gecisler.end(), bekleyenKapi);
                m_retler.push_back({en->gecis, t.kuyruk, kNedenKuyruk});
                kapidaReddet(t.gecisler, en);
            }
            t.gecisler.push_back({std::move(gecis), son});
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
        for (auto &[no, t] : m_terminaller) {
            for (Bekleyen &b : t.gecisler)
                retler.push_back({std::move(b.gecis), nullptr, kNedenKapanis});
            t.gecisler.clear();
        }
    }
    m_hakemUyan.notify_all();
    m_bekciUyan.notify_all();
    reddet(retler);
}

void GecisHakemi::sonunuBekle()
{
    m_hakem.join();
    m_bekci.join();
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
    baglan();
    for (;;) {
        Bekleyen b;
        {
            std::unique_lock lock(m_mutex);
            m_hakemUyan.wait(lock,
                             [this] { return m_son || !m_acilmayanlar.empty() || siradaki() != m_terminaller.end(); });
            if (m_son)
                break;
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
    m_bekciUyan.notify_all();
}

void GecisHakemi::yargila(const Bekleyen &b)
{
    m_karar.reset();
    bool kaydedildi = false;
    if (m_ortam || baglan()) {
        auto &oturum = static_cast<PanelSqlSession &>(*m_session);
        oturum.hatalariSifirla();
        m_gecisSaati.set(b.gecis.varis);
        std::optional<NumaraliGecisSonucu> numarali;
        try {
            if (b.gecis.gecisNo != 0)
                numarali = NumaraliGecisKontrol(*m_ortam, b.gecis.kartno, b.gecis.cihazno, b.gecis.gecisNo);
            else
                GecisKontrol(*m_ortam, b.gecis.kartno, b.gecis.cihazno);
        } catch (const std::exception &) {
            // A failed statement is in "Log.ini" already; the pass is refused below.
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
                    KapiAcilmadi(*m_ortam, b.gecis.cihazno, b.gecis.kartno);
                } catch (const std::exception &) {
                    // In "Log.ini" already.
                }
            }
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
    if (kuyruk) {
        if (const auto dusen = kuyruk->ekle(m_karar->izin, b.gecis.kartno, m_karar->isim))
            LogaEkle({komutDustu(b.gecis.cihazno, *dusen)}, m_clock.now());
        if (b.gecis.gecisNo != 0)
            kuyruk->onayla(b.gecis.gecisNo);
    }
    olay({b.gecis, true, m_karar->izin, m_karar->isim, {}});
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
    // door that did not open.
    std::lock_guard lock(m_mutex);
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

void GecisHakemi::olay(HakemOlayi o)
{
    {
        std::lock_guard lock(m_mutex);
        m_olaylar.push_back(std::move(o));
    }
    if (m_uyandir)
        m_uyandir();
}
