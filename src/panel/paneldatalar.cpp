/*
 * Holds the panel's database connection and a checking thread beside it. baglan() opens the shared
 * handle on the UI thread, builds two statement sessions and the device table over it, and starts
 * the checker. The checker works on a connection of its own with 2-second timeouts: it writes
 * queued terminal states, reads every row's state and reports only changes between answering and
 * not. It wakes the UI thread through m_wakeup, where yoklamaSonucu() takes its results under
 * m_mutex, emits the signals and reopens the shared handle once the server answers again.
 */
#include "paneldatalar.h"

#include "clock.h"
#include "database.h"
#include "dataset.h"
#include "dberror.h"
#include "panelsorgu.h"
#include "schema.h"
#include "sqlliteral.h"

#include "baglantisoketi.h"

#include <QSqlQuery>

#include <atomic>
#include <sys/socket.h>
#include <thread>

const QString PanelDatalar::kConnectionName = QStringLiteral("sorvanipanel");

PanelDatalar::PanelDatalar(const ConnectionParams &params, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_params(params)
    , m_clock(clock)
{
    m_params.ioTimeout = 60; // a hung server must not hold the panel for good
    // Each signal from the checking thread runs yoklamaSonucu() here on the UI thread.
    m_wakeupWatch = m_wakeup.watch([this] { yoklamaSonucu(); });
}

PanelDatalar::~PanelDatalar()
{
    // The checker is stopped first, so it no longer writes or signals while the sessions, table
    // and handle go; the handle is dropped before the named connection is closed.
    yoklamayiDurdur();
    delete m_cihaztable;
    m_isci.reset();
    m_panelislem.reset();
    m_baglanti = QSqlDatabase();
    Database::close(kConnectionName);
}

void PanelDatalar::baglan()
{
    m_baglanti = Database::open(m_params, kConnectionName);
    m_isci = std::make_unique<PanelSqlSession>(m_baglanti, m_clock);
    m_panelislem = std::make_unique<PanelSqlSession>(m_baglanti, m_clock);
    m_cihaztable = new DataSet(QStringLiteral("cihazlar"), m_baglanti, this);
    m_cihaztable->setSortColumn(QStringLiteral("cihazno"));
    Schema::limitTerminalNumbers(*m_cihaztable);
    m_kopuk = false;
    // Only one checker is started, and only with a positive interval.
    if (m_yoklamaAraligi > 0 && !m_yoklayici.started())
        m_yoklayici.start([this] { yoklamaCalis(); });
}

void PanelDatalar::cihazTablosunuYenile(bool duzenleniyor)
{
    // A refresh would overwrite the user's cell or unsaved changes, so it waits for the next call.
    if (!m_cihaztable || duzenleniyor || m_cihaztable->hasPendingChanges())
        return;
    try {
        if (m_cihaztable->isOpen())
            m_cihaztable->refresh();
        else
            m_cihaztable->open();
    } catch (const DbError &e) {
        HataKaydet(e.sql(), e.number(), m_clock.now());
    }
}

void PanelDatalar::setYoklamaAraligi(int ms)
{
    m_yoklamaAraligi = ms;
    if (ms <= 0)
        yoklamayiDurdur();
}

void PanelDatalar::durumYaz(int id, int durum)
{
    // Without a running checker the state is written at once on the UI thread; before baglan()
    // there is no session, and nothing is written.
    if (!m_yoklayici.started()) {
        if (m_panelislem)
            m_panelislem->exec(
                QStringLiteral("update cihazlar set durum=%1 where id=%2 ").arg(sql::quote(durum), sql::quote(id)));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // A later state replaces an unwritten one: durumYaz(4, 1) then durumYaz(4, 2) before the
        // checker wakes writes only 2.
        m_durumlar[id] = durum;
    }
    m_yoklamaUyan.notify_all();
}

std::optional<int> PanelDatalar::okunanDurum(int id) const
{
    const auto it = m_gosterilenler.find(id);
    return it == m_gosterilenler.end() ? std::nullopt : std::optional<int>(it->second);
}

void PanelDatalar::yoklamayiDurdur()
{
    {
        std::lock_guard lock(m_mutex);
        m_yoklamaSon = true;
    }
    m_yoklamaUyan.notify_all();
    // States still to write get a moment; a check that hangs on a server that does not
    // answer is then cut short.
    for (int i = 0; i < 10 && m_yoklayici.started() && !m_yoklayici.finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard lock(m_mutex);
        // Shutting the socket down makes a blocked read fail so that join() returns; under m_mutex
        // the checker cannot drop the socket meanwhile.
        if (m_yoklamaSoketi >= 0 && !m_yoklayici.finished())
            ::shutdown(m_yoklamaSoketi, SHUT_RDWR);
    }
    m_yoklayici.join();
}

void PanelDatalar::yoklamaCalis()
{
    static std::atomic<int> sayac{0};
    // Each run of the checker opens its connection under a new name.
    const QString ad = QStringLiteral("sorvanipanel-yoklama-%1").arg(sayac++);
    ConnectionParams p = m_params;
    // Its statements are tiny: a server that takes longer does not answer, also in the
    // handshake, which cannot be cut.
    p.connectTimeout = 2;
    p.ioTimeout = 2;
    QSqlDatabase db;
    bool cevapVerdi = true; // as the start found it
    for (;;) {
        std::map<int, int> durumlar;
        bool son = false;
        {
            std::unique_lock lock(m_mutex);
            // The wait ends after the interval, or earlier when a state is queued or the end is
            // asked for.
            m_yoklamaUyan.wait_for(lock, std::chrono::milliseconds(m_yoklamaAraligi.load()),
                                   [this] { return m_yoklamaSon || !m_durumlar.empty(); });
            durumlar.swap(m_durumlar);
            son = m_yoklamaSon;
        }
        // With states still queued at the end, one last pass writes them before the break below.
        if (son && durumlar.empty())
            break;
        bool cevap = false;
        try {
            if (!db.isOpen()) {
                db = Database::open(p, ad);
                std::lock_guard lock(m_mutex);
                m_yoklamaSoketi = baglantiSoketi(db);
            }
            // Written as the panel's runner writes: a failure goes to "Log.ini".
            PanelSqlSession oturum(db, m_clock);
            for (const auto &[id, durum] : durumlar)
                oturum.exec(
                    QStringLiteral("update cihazlar set durum=%1 where id=%2 ").arg(sql::quote(durum), sql::quote(id)));
            // The check itself: the states, this panel's and another's, for the grid.
            QSqlQuery sorgu(db);
            // The check counts as answered only if every update went through and the select ran.
            cevap = oturum.hatalar() == 0 && sorgu.exec(QStringLiteral("select id, durum from cihazlar"));
            if (cevap) {
                std::map<int, int> okunan;
                while (sorgu.next())
                    okunan.emplace(sorgu.value(0).toInt(), sorgu.value(1).toInt());
                {
                    std::lock_guard lock(m_mutex);
                    m_okunanlar = std::move(okunan);
                }
                m_wakeup.signal();
            }
        } catch (const DbError &) {
        }
        if (son)
            break;
        // A connection that did not answer is dropped and opened anew on the next pass; the socket
        // is forgotten first so the stop does not shut down a closed one.
        if (!cevap && db.isValid()) {
            {
                std::lock_guard lock(m_mutex);
                m_yoklamaSoketi = -1;
            }
            db = QSqlDatabase();
            Database::close(ad);
        }
        // cevapVerdi starts true, so a first good check reports nothing and a first failure
        // reports false.
        if (cevap == cevapVerdi)
            continue;
        cevapVerdi = cevap;
        {
            std::lock_guard lock(m_mutex);
            m_yoklamaCevabi = cevap;
        }
        m_wakeup.signal();
    }
    {
        std::lock_guard lock(m_mutex);
        m_yoklamaSoketi = -1;
    }
    db = QSqlDatabase();
    Database::close(ad);
}

void PanelDatalar::yoklamaSonucu()
{
    std::optional<bool> cevap;
    std::optional<std::map<int, int>> okunan;
    {
        std::lock_guard lock(m_mutex);
        // Both results are taken and cleared, so each is handled once.
        cevap = std::exchange(m_yoklamaCevabi, std::nullopt);
        okunan = std::exchange(m_okunanlar, std::nullopt);
    }
    if (okunan && *okunan != m_gosterilenler) {
        m_gosterilenler = std::move(*okunan);
        Q_EMIT durumlarOkundu();
    }
    // Before baglan() has made the sessions, answer changes are ignored.
    if (!cevap || !m_isci)
        return;
    if (!*cevap) {
        // A loss is signalled once until the handle is reopened.
        if (!m_kopuk) {
            m_kopuk = true;
            Q_EMIT baglantiKoptu();
        }
        return;
    }
    // The server answers again: the handle is opened anew (the lost one's statements
    // failed at once meanwhile, and a pass's first lookup with them).
    try {
        Database::reopen(m_baglanti);
    } catch (const DbError &) {
        m_kopuk = true;
        return;
    }
    m_kopuk = false;
    Q_EMIT yenidenBaglandi();
}
