/*
 * Drives one terminal's door, sound and screen from a queue served by its own worker thread. Any
 * thread adds verdicts with ekle or mesgul and acknowledgements with onayla. On each turn, run
 * takes every waiting acknowledgement and at most one verdict, and calistir carries the verdict
 * out: door, sound, then the lines from ekranSatirlari or mesgulSatirlari. Allowed verdicts whose
 * door failed to open are kept in m_acilmayanlar until the UI thread fetches them. Every shared
 * field is guarded by m_mutex, and changes are signalled through m_uyan.
 */
#include "logreader.h"

#include "izkem.h"
#include "metin.h"

QStringList ekranSatirlari(int izin, const QString &kartno, const QString &isim)
{
    const QString ad = isim.left(20);
    QString ucuncu = ad;
    // A name under 15 characters is centred in 16 columns: a 6-character name gets (16-6)/2 = 5
    // leading blanks.
    if (ad.size() < 15)
        ucuncu = QString((16 - ad.size()) / 2, QLatin1Char(' ')) + ad;
    return {izin == 1 ? QStringLiteral("  İzin verildi  ") : QStringLiteral(" İzin verilmedi  "),
            QStringLiteral("     ") + kartno.left(10), ucuncu, QString()};
}

QStringList mesgulSatirlari(const QString &kartno)
{
    return {QStringLiteral(" İzin verilmedi  "), QStringLiteral("     ") + kartno.left(10),
            QStringLiteral("  Sistem meşgul"), QString()};
}

KomutKuyrugu::KomutKuyrugu(IZKEM *cihaz, const Komutlar &komutlar, std::function<void()> bittiginde)
    : m_cihaz(cihaz)
    , m_komutlar(komutlar)
    , m_makineNo(cihaz->machineNumber()) // read here: the property belongs to the UI thread
    , m_uyandir(bittiginde)
{
    // bittiginde was copied into m_uyandir during initialisation; the worker receives the
    // original, moved here.
    m_worker.start([this] { run(); }, std::move(bittiginde));
}

std::vector<KomutKuyrugu::Karar> KomutKuyrugu::acilmayanKapilar()
{
    std::lock_guard lock(m_mutex);
    // Hands the list over and leaves it empty, so each failed door is reported once.
    return std::exchange(m_acilmayanlar, {});
}

KomutKuyrugu::~KomutKuyrugu()
{
    // sonlandir comes before the join; without it, run would keep waiting on m_uyan and the join
    // would never return.
    sonlandir();
    sonunuBekle();
}

std::optional<KomutKuyrugu::Karar> KomutKuyrugu::ekle(int izin, const QString &kartno, const QString &isim)
{
    return koy({izin, kartno.left(10), isim.left(20)});
}

std::optional<KomutKuyrugu::Karar> KomutKuyrugu::mesgul(const QString &kartno)
{
    return koy({2, kartno.left(10), QString(), true});
}

std::optional<KomutKuyrugu::Karar> KomutKuyrugu::koy(Karar karar)
{
    std::optional<Karar> dusen;
    {
        std::lock_guard lock(m_mutex);
        // After sonlandir nothing is queued, and nothing is reported as dropped.
        if (m_son)
            return std::nullopt; // ending: nothing more goes to the terminal
        // With kSinir verdicts already waiting, e.g. when a 17th arrives, the oldest is dropped
        // and returned to the caller.
        if (int(m_kararlar.size()) >= kSinir) {
            dusen = std::move(m_kararlar.front());
            m_kararlar.pop_front();
        }
        m_kararlar.push_back(std::move(karar));
    }
    m_uyan.notify_all();
    return dusen;
}

void KomutKuyrugu::onayla(quint32 gecisNo)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_son)
            return;
        m_onaylar.push_back(gecisNo);
    }
    m_uyan.notify_all();
}

int KomutKuyrugu::bekleyen() const
{
    std::lock_guard lock(m_mutex);
    // A verdict that run has taken out counts as one while m_isliyor is set.
    return int(m_kararlar.size() + m_onaylar.size()) + (m_isliyor ? 1 : 0);
}

void KomutKuyrugu::sonlandir()
{
    {
        std::lock_guard lock(m_mutex);
        m_son = true;
        // Waiting verdicts and acknowledgements are dropped; a command under way finishes first.
        m_kararlar.clear();
        m_onaylar.clear();
    }
    m_uyan.notify_all();
}

void KomutKuyrugu::sonunuBekle()
{
    m_worker.join();
}

void KomutKuyrugu::run()
{
    for (;;) {
        std::optional<Karar> karar;
        std::deque<quint32> onaylar;
        {
            std::unique_lock lock(m_mutex);
            // Cleared before each wait, so bekleyen stops counting the verdict just finished.
            m_isliyor = false;
            m_uyan.wait(lock, [this] { return m_son || !m_kararlar.empty() || !m_onaylar.empty(); });
            if (m_son)
                return;
            // Every waiting acknowledgement is taken, ahead of at most one verdict.
            onaylar.swap(m_onaylar);
            if (!m_kararlar.empty()) {
                karar = std::move(m_kararlar.front());
                m_kararlar.pop_front();
            }
            m_isliyor = true;
        }
        // Terminal calls are made outside the lock, so ekle and onayla never wait on a terminal.
        for (const quint32 no : onaylar)
            m_cihaz->AcknowledgePass(no);
        if (karar)
            calistir(*karar);
    }
}

void KomutKuyrugu::calistir(Karar karar)
{
    // Only an allowed verdict opens the door. If OpenDoor fails, the verdict is kept for the UI
    // thread, the UI thread is woken, and the verdict is then carried out as a refusal.
    if (karar.izin == 1 && !m_cihaz->OpenDoor(1, m_komutlar.tetikSuresi)) {
        // Nobody passed: the panel takes the entry back, and the terminal says no.
        {
            std::lock_guard lock(m_mutex);
            m_acilmayanlar.push_back(karar);
        }
        if (m_uyandir)
            m_uyandir();
        karar.izin = 2;
    }
    if (karar.izin == 1) {
        m_cihaz->PlaySound(m_komutlar.izinliSes);
    } else {
        m_cihaz->PlaySound(m_komutlar.izinsizSes);
        m_cihaz->ClearScreen();
    }
    // A non-zero screen flag means no text is written; sound and door have already been handled.
    if (m_cihaz->QueryScreenFlag(m_makineNo) != 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_son || !m_kararlar.empty())
            return; // overtaken: the newer verdict shows its own lines
    }
    const QStringList satirlar
        = karar.mesgul ? mesgulSatirlari(karar.kartno) : ekranSatirlari(karar.izin, karar.kartno, karar.isim);
    m_cihaz->ClearScreen();
    for (int i = 0; i < satirlar.size(); ++i)
        m_cihaz->WriteScreenLine(i, 0, satirlar.at(i));
    // EndMessage follows only when the wait was not ended by sonlandir.
    if (goster(m_komutlar.gosterme))
        m_cihaz->EndMessage(1);
}

bool KomutKuyrugu::goster(int ms)
{
    std::unique_lock lock(m_mutex);
    // Returns early when a newer verdict waits or the queue is ending.
    m_uyan.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_son || !m_kararlar.empty(); });
    return !m_son;
}
