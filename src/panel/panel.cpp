/*
 * Holds the panel's links to its terminals and the flow of passes between them and the database.
 * FormCreate reads the settings, connects the database and creates the GecisHakemi.
 * CihazlaraBaglan then builds one TCihazKaydi per terminal row, each with a link worker (kanal), a
 * command queue (kuyruk) and a server lock that decides which panel drives it. Workers wake the UI
 * thread, where olaylar collects verdicts, link reports and doors that did not open.
 * BaglantilariGuncelle parks the records in m_eskiler and rebuilds once their workers end;
 * kapanisiBaslat, CihazlariKapa and Timer1Timer close everything before bitti.
 */
#include "panel.h"

#include "clock.h"
#include "dberror.h"
#include "inifile.h"
#include "metin.h"
#include "paneldatalar.h"
#include "panelsorgu.h"
#include "schema.h"
#include "sqlliteral.h"
#include "sqlsession.h"
#include "tczkem.h"
#include "versioninfo.h"

#include <QHash>

#include <algorithm>

// Terminals are made by m_cihazYapici, a TCZKEM by default. Every wake-up from a worker runs
// olaylar on this thread.
Panel::Panel(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_cihazYapici([] { return new TCZKEM; })
    , m_wakeupWatch(m_wakeup.watch([this] { olaylar(); }))
{
    // While closing, the state is polled every 500 ms.
    m_kapanisTimer.setInterval(500);
    connect(&m_kapanisTimer, &QTimer::timeout, this, &Panel::Timer1Timer);
    // Retries, every m_kontrolSuresi ms, the locks of terminals held by another panel.
    connect(&m_kilitTimer, &QTimer::timeout, this, &Panel::sahipsizleriDene);
}

Panel::~Panel()
{
    // A panel that is destroyed without its closing sequence (a failed start, a test)
    // still ends its workers before their instances go.
    if (m_hakem)
        m_hakem->sonlandir();
    // All workers are told to end before any is joined, so they wind down together rather than one
    // after another.
    for (auto *liste : {&m_liste, &m_eskiler}) {
        for (const auto &kayit : *liste) {
            kayit->kanal->sonlandir();
            kayit->kuyruk->sonlandir();
        }
    }
    for (auto *liste : {&m_liste, &m_eskiler}) {
        for (const auto &kayit : *liste) {
            kayit->kanal->sonunuBekle();
            kayit->kuyruk->sonunuBekle();
        }
    }
    // The hakem is joined last, after the queues it hands verdicts to have ended.
    if (m_hakem)
        m_hakem->sonunuBekle();
}

void Panel::setKontrolSuresi(int ms, int adimMs)
{
    // Applied only to links built after this call.
    m_kontrolSuresi = ms;
    m_adim = adimMs;
}

bool Panel::bagli() const
{
    // False before FormCreate and after a failed connect, both of which leave m_datalar empty.
    return m_datalar && m_datalar->bagli();
}

bool Panel::FormCreate(const QString &ayarDosyasi)
{
    m_ayarDosyasi = ayarDosyasi;
    const IniFile ini(ayarDosyasi);
    try {
        m_ayarlar = PanelAyarlari::oku(ini);
    } catch (const SettingsError &e) {
        // On a settings error nothing else is created, and m_hata carries the message.
        m_hata = e.message();
        return false;
    }
    m_komutlar.tetikSuresi = m_ayarlar.tetikSuresi;
    m_komutlar.izinliSes = m_ayarlar.izinliSes;
    m_komutlar.izinsizSes = m_ayarlar.izinsizSes;

    m_datalar = std::make_unique<PanelDatalar>(m_ayarlar.login, m_clock);
    m_datalar->setYoklamaAraligi(m_veritabaniYoklamasi);
    try {
        m_datalar->baglan();
    } catch (const DbError &e) {
        m_hata = e.text();
        m_veritabaniYok = true;
        // The database object is dropped, so bagli() stays false and CihazlaraBaglan does nothing.
        m_datalar.reset();
        return false;
    }
    connect(m_datalar.get(), &PanelDatalar::baglantiKoptu, this, &Panel::veritabaniKesildi);
    connect(m_datalar.get(), &PanelDatalar::yenidenBaglandi, this, &Panel::durumlariYenidenYaz);

    // A negative version means the control's version has not been read yet; it is read once.
    if (m_versiyon < 0)
        m_versiyon = TCZKEM::controlVersionValue();

    m_datalar->cihazTablosunuYenile();
    // Where the passes of numbering terminals are remembered (a failure is logged: such
    // passes are then not taken and come again).
    Schema::createPassNumbers(m_datalar->panelislem());
    m_baslik = QStringLiteral("SorvaniTakip Kontrol Panel ")
               + VersiyonBilgisi(programDosyasi(), QStringLiteral("FileVersion"));

    GecisHakemi::Ayar hakem;
    hakem.baglanti = m_ayarlar.login;
    hakem.motor = m_ayarlar.engine;
    hakem.sure = m_ayarlar.gecisSuresi;
    hakem.cevrimdisi = m_ayarlar.cevrimdisi;
    // The hakem is made last, only when settings and database are both in place.
    m_hakem = std::make_unique<GecisHakemi>(hakem, m_clock, uyandirici());
    return true;
}

void Panel::CihazlaraBaglan()
{
    // Nothing is built without a database or once closing has begun.
    if (!bagli() || m_kapaniyor)
        return;
    const bool genis = zkemHasExtendedEvents(m_versiyon);
    const IniFile ayarlar(m_ayarDosyasi);
    // The rows as the database holds them now, whatever the grid shows unsaved; of
    // rows with one number the oldest comes first.
    const SqlRows satirlar
        = m_datalar->panelislem().select(QStringLiteral("select * from cihazlar order by cihazno, id"));
    if (satirlar.failed())
        return; // logged; the next "Bağlantıları Güncelle" tries again
    // Duplicates are collected anew on each build; durumlariYenidenYaz marks them 2 again after a
    // lost session.
    m_ayniNolar.clear();
    QHash<int, int> ilkSatir; // number → its first row
    QStringList ayniNolar;
    const auto ad = [&satirlar](int r) {
        return satirlar.value(r, QStringLiteral("cihazadi")).toString();
    };
    const auto id = [&satirlar](int r) {
        return satirlar.value(r, QStringLiteral("id")).toInt();
    };
    for (int r = 0; r < satirlar.size(); ++r) {
        const CihazBaglantisi b = CihazBaglantisi::satirdan(satirlar, r);
        // A second row with a number would take the first one's passes and verdicts.
        const int ilk = ilkSatir.value(b.cihazno, -1);
        // Example: rows id 4 and id 9 both give number 3. Row 9 gets state 2, is not connected,
        // and is named in the log entry.
        if (ilk >= 0) {
            m_ayniNolar.push_back(id(r));
            durumYaz(id(r), 2);
            ayniNolar << QStringLiteral("Cihaz No %1 birden çok satırda: \"%2\" (id %3) bağlanmadı, yalnız \"%4\" "
                                        "(id %5) bağlanır")
                             .arg(b.cihazno)
                             .arg(ad(r))
                             .arg(id(r))
                             .arg(ad(ilk))
                             .arg(id(ilk));
            continue;
        }
        ilkSatir.insert(b.cihazno, r);
        auto kayit = std::make_unique<TCihazKaydi>();
        kayit->id = id(r);
        kayit->ayar = b;

        // The terminal is parented to the panel and named "Cihaz<n>", so cihaz() finds it; its tag
        // carries the number back into the pass handlers.
        IZKEM *cihaz = m_cihazYapici();
        cihaz->setParent(this);
        cihaz->setObjectName(QStringLiteral("Cihaz%1").arg(b.cihazno));
        cihaz->setTag(b.cihazno);
        // The extended event is used only when the control's version supports it; otherwise the
        // integer one is used.
        if (genis)
            connect(cihaz, &IZKEM::OnAttTransactionEx, this,
                    [this](IZKEM *sender, const QString &enroll) { AttTransactionEx(sender, enroll); });
        else
            connect(cihaz, &IZKEM::OnAttTransaction, this,
                    [this](IZKEM *sender, int enroll) { AttTransaction(sender, enroll); });
        connect(cihaz, &IZKEM::OnNumberedPass, this, &Panel::NumberedPass);
        connect(cihaz, &IZKEM::OnKeptPass, this, &Panel::KeptPass);
        // A key per terminal comes from the settings. Only a TCZKEM takes it, and an empty key
        // marks the terminal as unprotected.
        const QByteArray anahtar = terminalKey(ayarlar, b.cihazno);
        if (auto *kontrol = qobject_cast<TCZKEM *>(cihaz))
            kontrol->setKey(anahtar);
        kayit->korumasiz = anahtar.isEmpty();
        if (kayit->korumasiz)
            ayniNolar << QStringLiteral("Cihaz No %1 (\"%2\") anahtarsız, korumasız bağlanır: ağdaki herkes kapıyı "
                                        "açabilir ve geçişleri okuyabilir; Sorvani.ini [terminal] bölümüne key ya da "
                                        "key%1 yazın")
                             .arg(b.cihazno)
                             .arg(ad(r));
        kayit->cihaz = cihaz;
        kayit->kanal
            = std::make_unique<TBaglantiKanal>(cihaz, b, int(m_liste.size()), genis, &kayit->kapandi, uyandirici());
        kayit->kanal->setKontrolSuresi(m_kontrolSuresi, m_adim);
        kayit->kuyruk = std::make_shared<KomutKuyrugu>(cihaz, m_komutlar, uyandirici());
        // The hakem and the queue share ownership of the queue.
        m_hakem->cihazEkle(b.cihazno, kayit->kuyruk);
        // The lock is asked with a zero timeout, so an unavailable lock costs no wait.
        kayit->sahip = kilitAl(*kayit);
        if (kayit->sahip) {
            // The terminal shows no state until its worker reports. A terminal that
            // another panel holds keeps the state that panel stored.
            durumYaz(kayit->id, 0);
            kayit->kanal->start();
        } else {
            ayniNolar << QStringLiteral("Cihaz No %1 (\"%2\") başka bir panelde bağlı (sunucu kilidi \"%3\"): bu panel "
                                        "bağlanmaz, kilit boşalınca bağlanır")
                             .arg(b.cihazno)
                             .arg(ad(r))
                             .arg(kilitAdi(b.cihazno));
            Q_EMIT durumDegisti(b.cihazno, false);
        }
        m_liste.push_back(std::move(kayit));
    }
    // Unheld locks are retried every m_kontrolSuresi ms.
    m_kilitTimer.start(m_kontrolSuresi);
    if (!ayniNolar.isEmpty())
        HataKaydet(ayniNolar.join(QStringLiteral("; ")), 0, m_clock.now());
    m_datalar->cihazTablosunuYenile(duzenleniyor());
}

IZKEM *Panel::cihaz(int cihazno) const
{
    // Null when no direct child has that name.
    return findChild<IZKEM *>(QStringLiteral("Cihaz%1").arg(cihazno), Qt::FindDirectChildrenOnly);
}

void Panel::UpdateState(TCihazKaydi &kayit, bool bagli)
{
    // 1 means connected, 2 not; 0, the initial value, means nothing reported yet.
    kayit.sonDurum = bagli ? 1 : 2;
    durumYaz(kayit.id, kayit.sonDurum); // the grid is read again once it is written
    Q_EMIT durumDegisti(kayit.ayar.cihazno, bagli);
}

void Panel::durumYaz(int id, int durum)
{
    m_datalar->durumYaz(id, durum);
}

void Panel::olaylar()
{
    // Verdicts come first, then link reports, failed doors and the ending of old records; while
    // closing, progress is reported last.
    hakemOlaylari();
    kanalRaporlari();
    acilmayanKapilar();
    eskiKanallariBirak();
    if (m_kapaniyor)
        kanalKapandi();
}

void Panel::acilmayanKapilar()
{
    for (const auto &kayit : m_liste) {
        for (const KomutKuyrugu::Karar &karar : kayit->kuyruk->acilmayanKapilar()) {
            // The hakem is absent once closing has finished with it.
            if (m_hakem)
                m_hakem->kapiAcilmadi(kayit->ayar.cihazno, karar.kartno);
        }
    }
}

void Panel::kanalRaporlari()
{
    for (auto *liste : {&m_liste, &m_eskiler}) {
        for (const auto &kayit : *liste) {
            const std::optional<bool> rapor = kayit->kanal->raporuAl();
            if (!rapor)
                continue;
            // A worker that is being ended reports nothing more: its row was reset.
            if (!kayit->kanal->sonlandirilsin())
                UpdateState(*kayit, *rapor);
            // The report is marked handled only after it is used, so the worker can post the next
            // one.
            kayit->kanal->raporIslendi();
        }
    }
}

void Panel::BaglantilariGuncelle()
{
    // Nothing happens during an update already running.
    if (!bagli() || m_kapaniyor || guncelleniyor())
        return;
    // Only the states of this panel's terminals: another panel's stay as it stored them.
    for (const auto &kayit : m_liste) {
        // Only rows this panel owns are reset to 0.
        if (kayit->sahip)
            m_datalar->panelislem().exec(
                QStringLiteral("update cihazlar set durum=%1 where id=%2 ").arg(sql::quote(0), sql::quote(kayit->id)));
    }
    m_datalar->cihazTablosunuYenile(duzenleniyor());
    // With no records, the terminals are built at once.
    if (m_liste.empty()) {
        CihazlaraBaglan();
        Q_EMIT guncellemeBitti();
        return;
    }
    // The old records wait in m_eskiler. eskiKanallariBirak rebuilds once every one of their
    // workers has ended.
    m_eskiler = std::move(m_liste);
    m_liste.clear();
    for (const auto &kayit : m_eskiler) {
        // The hakem lets go of each terminal first, so no verdict goes to a queue that is ending.
        m_hakem->cihazBirak(kayit->ayar.cihazno);
        kayit->kanal->sonlandir();
        kayit->kuyruk->sonlandir();
    }
}

void Panel::eskiKanallariBirak()
{
    if (m_eskiler.empty())
        return;
    // Only records whose link worker and queue have both finished are removed. Their terminal is
    // closed and deleted, and its lock is released.
    std::erase_if(m_eskiler, [this](const std::unique_ptr<TCihazKaydi> &kayit) {
        if (!kayit->kanal->bitti() || !kayit->kuyruk->bitti())
            return false;
        kayit->kanal->sonunuBekle();
        kayit->kuyruk->sonunuBekle();
        kayit->cihaz->CloseLink();
        delete kayit->cihaz;
        kilitBirak(*kayit);
        return true;
    });
    if (!m_eskiler.empty())
        return;
    // Once the last old record is gone, the terminals are built again.
    CihazlaraBaglan();
    Q_EMIT guncellemeBitti();
}

bool Panel::kapanisiBaslat()
{
    // Returns false when closing has already begun, so the sequence runs once.
    if (m_kapaniyor)
        return false;
    m_kapaniyor = true;
    m_kilitTimer.stop();
    if (m_hakem)
        m_hakem->sonlandir();
    // A worker that never started has no link to close.
    for (const auto &kayit : m_liste)
        kayit->kapandi = !kayit->sahip;
    CihazlariKapa();
    return true;
}

void Panel::CihazlariKapa()
{
    // What waits for a terminal is dropped: closing ends within seconds however many
    // verdicts a slow terminal has queued.
    for (const auto &kayit : m_liste) {
        // The link worker stops through durdur, while the queue drops what waits.
        kayit->kanal->durdur();
        kayit->kuyruk->sonlandir();
    }
    m_kapanisTimer.start();
}

int Panel::kapananSayisi() const
{
    return int(std::count_if(m_liste.begin(), m_liste.end(), [](const auto &k) { return k->kapandi.load(); }));
}

void Panel::kanalKapandi()
{
    // One call per worker, but a call may find several marks set already.
    const int kapanan = kapananSayisi();
    // A signal goes out only when the count has changed.
    if (kapanan == m_sonKapanan)
        return;
    m_sonKapanan = kapanan;
    Q_EMIT kapanisIlerledi(kapanan, int(m_liste.size()));
}

void Panel::Timer1Timer()
{
    const bool kuyruklarBitti
        = std::all_of(m_liste.begin(), m_liste.end(), [](const auto &k) { return k->kuyruk->bitti(); });
    // Closing waits for every link to close, every queue and old record to end, and the hakem to
    // finish.
    if (kapananSayisi() < int(m_liste.size()) || !kuyruklarBitti || !m_eskiler.empty()
        || (m_hakem && !m_hakem->bitti()))
        return;
    m_kapanisTimer.stop();
    if (m_hakem) {
        // The hakem's last events are collected after its join, then it is destroyed.
        m_hakem->sonunuBekle();
        hakemOlaylari();
        m_hakem.reset();
    }
    // The locks go with the connection: nothing here waits on a server that may hang.
    for (const auto &kayit : m_liste) {
        kayit->kanal->sonunuBekle();
        kayit->kuyruk->sonunuBekle();
        // Each terminal is deleted only after its link worker and queue have been joined.
        delete kayit->cihaz;
    }
    m_liste.clear();
    m_datalar.reset();
    Q_EMIT bitti();
}

void Panel::AttTransaction(IZKEM *sender, int enrollNumber)
{
    // The tag set in CihazlaraBaglan gives the terminal's number.
    gecis(sender->tag(), kartMetni(enrollNumber));
}

void Panel::AttTransactionEx(IZKEM *sender, const QString &enrollNumber)
{
    gecis(sender->tag(), kartMetni(enrollNumber));
}

bool Panel::korumasiz(int cihazno) const
{
    // True when any record with this number was connected without a key.
    return std::any_of(m_liste.begin(), m_liste.end(),
                       [cihazno](const auto &k) { return k->ayar.cihazno == cihazno && k->korumasiz; });
}

void Panel::NumberedPass(IZKEM *sender, const QString &enrollNumber, quint32 gecisNo, const QDateTime &okuma)
{
    gecis(sender->tag(), kartMetni(enrollNumber), gecisNo, false, okuma);
}

void Panel::KeptPass(IZKEM *sender, const QString &enrollNumber, quint32 gecisNo, const QDateTime &okuma)
{
    gecis(sender->tag(), kartMetni(enrollNumber), gecisNo, true, okuma);
}

void Panel::gecis(int cihazno, const QString &kartno, quint32 gecisNo, bool saklanan, const QDateTime &okuma)
{
    // The arrival time is taken here, on the UI thread. Without a hakem, e.g. before FormCreate or
    // late in closing, the pass is dropped.
    if (m_hakem)
        m_hakem->ekle({cihazno, kartno, gecisNo, m_clock.now(), saklanan, okuma});
}

void Panel::hakemOlaylari()
{
    if (!m_hakem)
        return;
    for (const HakemOlayi &o : m_hakem->olaylariAl()) {
        // A repeated pass, a verdict and a refusal each raise their own signal.
        if (o.tekrar)
            Q_EMIT gecisTekrarlandi(o.gecis.cihazno, o.gecis.kartno, o.gecis.gecisNo);
        else if (o.karar)
            Q_EMIT kararVerildi(o.gecis.cihazno, o.izin, o.isim, o.gecis.kartno);
        else
            Q_EMIT gecisReddedildi(o.gecis.cihazno, o.gecis.kartno, o.neden);
    }
}

int Panel::bekleyenKomutlar() const
{
    // The hakem's pending passes plus every queue's waiting or running verdicts.
    int n = m_hakem ? m_hakem->bekleyen() : 0;
    for (const auto &kayit : m_liste)
        n += kayit->kuyruk->bekleyen();
    return n;
}

QString Panel::kilitAdi(int cihazno) const
{
    // The server allows 64 characters; the number comes first so that a cut keeps it.
    return QStringLiteral("sorvanipanel %1 %2").arg(cihazno).arg(m_ayarlar.login.database).left(64);
}

bool Panel::kilitAl(const TCihazKaydi &kayit)
{
    const SqlRows r = m_datalar->panelislem().select(
        QStringLiteral("select get_lock(%1, 0)").arg(sql::quote(kilitAdi(kayit.ayar.cihazno))));
    // get_lock gives 1 when the lock is taken, 0 when another session holds it, and NULL on error;
    // only 1 counts.
    return !r.failed() && r.size() == 1 && r.value(0, 0).toInt() == 1;
}

void Panel::kilitBirak(TCihazKaydi &kayit)
{
    // Nothing happens when this panel does not hold the lock or has no database.
    if (!kayit.sahip || !m_datalar)
        return;
    // The record is marked unowned before the query, so it stays unowned even if the release
    // fails.
    kayit.sahip = false;
    m_datalar->panelislem().select(
        QStringLiteral("select release_lock(%1)").arg(sql::quote(kilitAdi(kayit.ayar.cihazno))));
}

void Panel::sahipsizleriDene()
{
    // Locks are not tried while the session is down or the terminals are being rebuilt.
    if (!bagli() || m_kapaniyor || guncelleniyor() || m_datalar->kopuk())
        return;
    for (const auto &kayit : m_liste) {
        // Records already owned, and locks still held elsewhere, are skipped.
        if (kayit->sahip || !kilitAl(*kayit))
            continue;
        kayit->sahip = true;
        // The worker starts only once the lock is held.
        kayit->kanal->start();
    }
}

void Panel::durumlariYenidenYaz()
{
    // The locks went with the lost session: take them again, and where another panel
    // took one meanwhile, let go of every link and build them anew.
    bool kaybedildi = false;
    for (const auto &kayit : m_liste) {
        // Any lock another panel took meanwhile means this panel must rebuild.
        if (kayit->sahip && !kilitAl(*kayit)) {
            kayit->sahip = false;
            kaybedildi = true;
        }
    }
    if (kaybedildi) {
        HataKaydet(QStringLiteral("Sunucu bağlantısı koptuğunda başka bir panel cihaz kilidi aldı: bağlantılar "
                                  "yeniden kuruluyor"),
                   0, m_clock.now());
        // Every link is rebuilt, so each terminal goes to the panel that now holds its lock.
        BaglantilariGuncelle();
        Q_EMIT veritabaniBaglandi();
        return;
    }
    // What the workers reported while the server was away did not reach it.
    for (const auto &kayit : m_liste) {
        // States reported while the server was away are written now; 0 means nothing was reported.
        if (kayit->sonDurum != 0)
            durumYaz(kayit->id, kayit->sonDurum);
    }
    // Duplicate rows are marked not connected again.
    for (int id : m_ayniNolar)
        durumYaz(id, 2);
    m_datalar->cihazTablosunuYenile(duzenleniyor());
    Q_EMIT veritabaniBaglandi();
}
