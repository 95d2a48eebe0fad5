/*
 * Runs one terminal's connection on its own worker thread. Each cycle checks the link and
 * reconnects it if needed. When the connected state changes, the worker hands the report to the
 * owner and blocks until raporIslendi() is called. Between checks it waits in steps that durdur()
 * or sonlandir() can cut short. The flags, the report and the handled mark are shared through
 * m_mutex and m_uyan.
 */
#include "baglantikanal.h"

#include "izkem.h"
#include "tczkem.h"

#include "sqlsession.h"

CihazBaglantisi CihazBaglantisi::satirdan(const SqlRows &rows, int row)
{
    const auto deger = [&](const char *kolon) {
        return rows.value(row, QString::fromLatin1(kolon));
    };
    CihazBaglantisi b;
    b.cihazno = deger("cihazno").toInt();
    b.baglantitipi = quint8(deger("baglantitipi").toInt());
    b.ipAdres = deger("ipadres").toString().left(20);
    b.ipPort = deger("ipport").toInt();
    b.makineNo = deger("makineno").toInt();
    b.baudKodu = deger("baudrate").toInt();
    b.portNo = quint8(deger("portno").toInt());
    // Only the value 1 counts as active; any other value leaves the device inactive.
    b.aktif = deger("aktif").toInt() == 1;
    return b;
}

// Any code outside 1 to 5 gives 0.
int CihazBaglantisi::baudRate(int kod)
{
    switch (kod) {
    case 1:
        return 9600;
    case 2:
        return 19200;
    case 3:
        return 38400;
    case 4:
        return 57600;
    case 5:
        return 115200;
    default:
        return 0;
    }
}

TBaglantiKanal::TBaglantiKanal(IZKEM *cihaz, const CihazBaglantisi &baglanti, int sira, bool genisOlaylar,
                               std::atomic<bool> *kapandi, std::function<void()> uyandir)
    : m_cihaz(cihaz)
    , m_baglanti(baglanti)
    , m_sira(sira)
    , m_genisOlaylar(genisOlaylar)
    , m_kapandi(kapandi)
    , m_uyandir(std::move(uyandir))
{}

TBaglantiKanal::~TBaglantiKanal()
{
    // sonlandir() makes run() return without ending the terminal's session, so the destructor
    // never waits on the terminal.
    if (m_worker.started()) {
        sonlandir();
        m_worker.join();
    }
}

void TBaglantiKanal::setKontrolSuresi(int ms, int adimMs)
{
    // Must be called before start(), and adimMs must not be zero because run() divides by it.
    Q_ASSERT(!m_worker.started() && adimMs > 0);
    m_kontrolSuresi = ms;
    m_adim = adimMs;
}

void TBaglantiKanal::start()
{
    m_worker.start([this] { run(); }, m_uyandir);
}

void TBaglantiKanal::sonunuBekle()
{
    m_worker.join();
}

void TBaglantiKanal::durdur()
{
    m_durdur = true;
    {
        std::lock_guard lock(m_mutex);
    } // a waiting worker sees the request before it sleeps again
    m_uyan.notify_all();
}

void TBaglantiKanal::sonlandir()
{
    // Unlike durdur(), this also releases a worker blocked in raporla(), and run() returns without
    // closing the session or setting m_kapandi.
    m_sonlandir = true;
    {
        std::lock_guard lock(m_mutex);
    }
    m_uyan.notify_all();
}

std::optional<bool> TBaglantiKanal::raporuAl()
{
    std::lock_guard lock(m_mutex);
    // Clears the pending report, so each change is read once; nullopt when there is none.
    return std::exchange(m_rapor, std::nullopt);
}

void TBaglantiKanal::raporIslendi()
{
    {
        std::lock_guard lock(m_mutex);
        m_islendi = true;
    }
    m_uyan.notify_all();
}

bool TBaglantiKanal::raporla(bool bagli)
{
    std::unique_lock lock(m_mutex);
    m_rapor = bagli;
    m_islendi = false;
    m_uyandir();
    // Returns false only when sonlandir() came before the report was handled.
    m_uyan.wait(lock, [this] { return m_islendi || m_sonlandir.load(); });
    return m_islendi;
}

bool TBaglantiKanal::bekle(int ms)
{
    std::unique_lock lock(m_mutex);
    // True when the full time passed, false when a stop request cut the wait short.
    return !m_uyan.wait_for(lock, std::chrono::milliseconds(ms),
                            [this] { return m_durdur.load() || m_sonlandir.load(); });
}

void TBaglantiKanal::kontrolEt()
{
    if (m_baglanti.aktif) {
        if (m_bagli) {
            int deger = 0;
            m_cihaz->ReadDeviceValue(1, m_baglanti.ag() ? 13 : 14, deger);
            // A zero reading marks the link as lost, so the reconnect below runs in the same
            // cycle.
            if (deger == 0)
                m_bagli = false;
        }
        if (!m_bagli && !m_durdur) {
            m_bagli = m_baglanti.ag() ? m_cihaz->ConnectNetwork(m_baglanti.ipAdres, m_baglanti.ipPort)
                                      : m_cihaz->ConnectSerial(QString::number(m_baglanti.portNo), m_baglanti.makineNo,
                                                               CihazBaglantisi::baudRate(m_baglanti.baudKodu));
        }
    } else {
        // A device turned inactive has any open link closed.
        if (m_bagli)
            m_cihaz->CloseLink();
        m_bagli = false;
    }
    // Subscribed again in every cycle: a terminal that restarted under a kept link
    // has forgotten the mask.
    if (m_bagli && m_genisOlaylar)
        m_cihaz->SubscribeEvents(m_baglanti.ag() ? 1 : m_baglanti.makineNo, kOlayMaskesi);
}

void TBaglantiKanal::run()
{
    std::optional<bool> sonRapor;
    // With a check time of 5000 ms and a step of 500 ms, this gives 9 waits of 500 ms; it is never
    // fewer than 1.
    const int adimlar = qMax(1, m_kontrolSuresi / m_adim - 1);
    for (;;) {
        if (m_durdur)
            break;
        if (m_sonlandir)
            return;
        kontrolEt();
        const bool bagli = m_bagli;
        // Only changes are reported. The first cycle always reports, because sonRapor starts
        // empty.
        if (sonRapor != bagli && !m_durdur) {
            if (!raporla(bagli))
                return;
        }
        sonRapor = bagli;
        for (int i = 0; i < adimlar; ++i) {
            // A cut-short wait ends the pause, and the loop head then sees the stop flag.
            if (!bekle(m_adim))
                break;
        }
        if (m_sonlandir)
            return;
    }
    // Reached only through durdur(); the session is ended only if the link is up.
    if (m_bagli) {
        // A courtesy to the terminal: one that does not answer must not hold the closing.
        if (auto *kontrol = qobject_cast<TCZKEM *>(m_cihaz))
            kontrol->setTimeouts(TCZKEM::DefaultConnectTimeout, kOturumSonuSuresi);
        m_cihaz->EndSession(1);
    }
    // Set only on this path, never when sonlandir() made run() return.
    m_kapandi->store(true);
}
