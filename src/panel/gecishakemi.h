#pragma once

#include "ayarlar.h"
#include "clock.h"
#include "connectionparams.h"
#include "kararalici.h"
#include "numaraligecis.h"
#include "worker.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class GecisGunlugu;
class KomutKuyrugu;
class KopyaSqlSession;
class SqlSession;
struct GecisOrtami;

// A pass as the panel received it from a terminal.
struct GecisIstegi
{
    int cihazno = 0;
    QString kartno;
    quint32 gecisNo = 0; // the terminal's number of the pass; 0 when it numbers none
    QDateTime varis;     // when the panel received it: the pass's time, in the records too
    // Numbered, and kept by the terminal from before its link: its door stayed shut, so it
    // is recorded as a door that did not open and nothing goes to the terminal but its
    // acknowledgement.
    bool saklanan = false;
    QDateTime okuma; // the terminal's time of the read of a numbered pass

    NumaraliGecis numarali() const { return {cihazno, gecisNo, kartno, okuma}; }
};

// What became of a pass, told to the UI thread: the engine's verdict sent to the
// terminal, or a refusal for want of one (the reason as "Log.ini" has it).
struct HakemOlayi
{
    GecisIstegi gecis;
    bool karar = false;
    int izin = 2;
    QString isim;
    QString neden;
    bool tekrar = false; // a numbered pass dropped as recorded already: its terminal sent it again
};

// The panel's judge: every pass goes through it to the decision engine, on a thread
// and a database connection of its own, so that the window, the tray and the terminal
// links never wait on the server.
//
// Each terminal has its own bounded queue of passes, and the judge takes one pass of
// each terminal in turn, in the order of their numbers: a terminal that floods delays
// another door by at most one pass's work. A pass is judged as of its arrival, and its
// answer is at the door within `sure` ms of its arrival: the judge has nine tenths of
// that. A second thread, the watch, holds the deadlines and sends the refusals of
// deadlines and full queues, so a flood costs the UI thread only a queue: a pass not
// judged by then is
// refused at its terminal ("  Sistem meşgul", the refusal sound), written to
// "Log.ini" with card, terminal, time and reason, and taken out of the judge's hands:
// a pass still waiting is never judged, one under way is not recorded when the judge
// comes to that, and if it was recorded already its verdict does not go to the door.
// A statement that hangs past a deadline has its connection cut by the watch, so a
// frozen server holds the judge no longer than that; the judge connects again before
// its next pass. A full queue refuses its oldest pass the same way, and a pass that
// the engine could not judge for a failed statement is refused at once.
//
// A terminal that numbers its passes gets each one acknowledged through its command
// queue once the pass is recorded or its refusal is in "Log.ini", never before. Such a
// pass is recorded once: one that comes again after a dropped link or a restart is
// acknowledged and dropped, and its door is not told anything. A numbered pass refused
// at its door (deadline, full queue, no database) is not given up: it stays with the
// judge, beyond the queue's bound (the terminal bounds what it keeps), is recorded
// once the database answers, with an allowed entry taken back as a door that did not
// open, and only then acknowledged. A pass the terminal kept from before its link
// (saklanan) is handled as one refused at its door from the start, without a refusal: its
// door stayed shut long ago, and the person has gone.
//
// While the database does not answer, the judge decides from the panel's copy of what
// judging reads (AnlikKopya), refreshed in the background: a pass that has waited on
// the server `cevrimdisiEsik` ms before its records began, or one that finds no
// connection, is judged from the copy, and so is every pass after it until the server
// answers again and the journal of these passes (GecisGunlugu) is written to the
// database. Each such pass is in the journal, synced, before its door hears the
// verdict; a numbered one is acknowledged then. The journal is written in order by a
// background thread with a connection of its own, which also refreshes the copy; the
// judge goes back to the server only once the journal is empty, so the passes after the
// outage are judged with those of the outage in the records.
class GecisHakemi : private KararAlici
{
public:
    using Saat = std::chrono::steady_clock;
    static constexpr int kKuyrukSiniri = 32; // passes waiting per terminal

    struct Ayar
    {
        ConnectionParams baglanti;
        EngineSettings motor;
        int sure = 3000; // ms from a pass's arrival to its answer at the door at the latest
        int kuyrukSiniri = kKuyrukSiniri;
        bool cevrimdisi = true;   // judge from the copy while the database does not answer
        int cevrimdisiEsik = 300; // ms a pass waits on the server before it is judged from the copy
        int kopyaAraligi = 60000; // ms between refreshes of the copy
    };

    // `uyandir` wakes the UI thread, from any thread, when olaylariAl() has something.
    GecisHakemi(const Ayar &ayar, const Clock &clock, std::function<void()> uyandir);
    ~GecisHakemi() override;
    GecisHakemi(const GecisHakemi &) = delete;
    GecisHakemi &operator=(const GecisHakemi &) = delete;

    // The command queue of a terminal, for its verdicts, refusals and acknowledgements.
    // A terminal let go of has its waiting passes refused in "Log.ini".
    void cihazEkle(int cihazno, std::shared_ptr<KomutKuyrugu> kuyruk);
    void cihazBirak(int cihazno);

    // Any thread: a pass to judge. Passes of a terminal without a command queue, and
    // passes once the end was asked for, are refused in "Log.ini" only.
    void ekle(GecisIstegi gecis);
    // Any thread: the door of an allowed entry at `cihazno` did not open; the judge takes
    // the entry back on its connection before its next pass.
    void kapiAcilmadi(int cihazno, const QString &kartno);
    // Passes waiting or under way.
    int bekleyen() const;
    // Any thread: whether passes are judged from the copy, and how many entries of the
    // journal wait for the database.
    bool cevrimdisi() const { return m_cevrimdisi.load(); }
    int gunlukteBekleyen() const { return m_gunlukSayisi.load(); }
    // The copy is refreshed now (tests; the background thread does it on its own).
    void kopyayiYenile();
    // UI thread: what became of passes since the last call.
    std::vector<HakemOlayi> olaylariAl();

    // Ends the judge after the pass under way (its deadline still holds, so a hung
    // statement is cut at it); waiting passes are refused in "Log.ini".
    void sonlandir();
    bool bitti() const { return m_hakem.finished() && m_bekci.finished(); }
    void sonunuBekle();

private:
    struct Bekleyen
    {
        GecisIstegi gecis;
        Saat::time_point son;
        // A numbered pass whose door was told no already (deadline, full queue, no
        // database): the terminal keeps it until it is recorded, so it stays to be
        // recorded as the door had it.
        bool kapiReddedildi = false;
    };
    struct Terminal
    {
        std::deque<Bekleyen> gecisler;
        std::shared_ptr<KomutKuyrugu> kuyruk;
    };
    struct Ret
    {
        GecisIstegi gecis;
        std::shared_ptr<KomutKuyrugu> kuyruk; // none: nothing goes to the terminal
        QString neden;
    };

    void hakemCalis();
    // The terminal whose pass comes next, or end(): under m_mutex.
    std::map<int, Terminal>::iterator siradaki();
    void bekciCalis();
    void yargila(const Bekleyen &b);
    void kapilariGeriAl(const std::vector<std::pair<int, QString>> &kapilar);
    // Under m_mutex: the pass refused at its door; a numbered one stays, marked. The
    // pass after it.
    static std::deque<Bekleyen>::iterator kapidaReddet(std::deque<Bekleyen> &gecisler,
                                                       std::deque<Bekleyen>::iterator it);
    // The verdict of a pass that is safe (recorded, or journaled) to its door, with the
    // acknowledgement of a numbered one.
    void kararGonder(const GecisIstegi &gecis, const std::shared_ptr<KomutKuyrugu> &kuyruk);
    // A numbered pass the database did not take goes back to the head of its queue.
    void yeniden(const Bekleyen &b);
    // The one place where a judged pass is let through to its records.
    bool kaydedilsinMi();
    bool baglan();
    void baglantiyiKapat();
    void reddet(const std::vector<Ret> &retler);
    void olay(HakemOlayi o);
    // The live line of a numbered pass dropped as recorded already ("Log.ini" has it too).
    void tekrarOlayi(const GecisIstegi &gecis);

    // Offline: the judge thread's copy, opened (or a fresher one taken) when needed.
    bool kopyaAc();
    void kopyayiKapat();
    // Whether the pass goes to the copy; coming back to the server is decided here.
    bool cevrimdisiMi();
    void cevrimdisiOl();
    void cevrimdisiYargila(const Bekleyen &b);
    void durumuYaz(const QString &durum);
    void arkaCalis();

    // KararAlici: the engine's verdict, caught to be sent once the pass is safe.
    using KararAlici::cihazagonder;
    void cihazagonder(int cihazno, int izin, const QString &isim, const QString &kartno) override;

    const Ayar m_ayar;
    const Clock &m_clock;
    const std::function<void()> m_uyandir;
    // In the program folder: the copy in use, the newest one built (taken by the judge
    // when it needs the copy and the journal is empty), and the journal.
    const QString m_kopyaDosyasi;
    const QString m_hazirKopya;
    const QString m_gunlukDosyasi;

    // The judge thread's own.
    FixedClock m_gecisSaati; // the arrival of the pass being judged
    QSqlDatabase m_db;
    std::unique_ptr<SqlSession> m_session;
    std::unique_ptr<GecisOrtami> m_ortam;
    struct Karar
    {
        int izin;
        QString isim;
    };
    std::optional<Karar> m_karar;

    mutable std::mutex m_mutex;
    std::condition_variable m_hakemUyan;
    std::condition_variable m_bekciUyan;
    std::map<int, Terminal> m_terminaller;               // under m_mutex
    int m_sonHizmet = std::numeric_limits<int>::min();   // under m_mutex: the terminal served last
    std::optional<Bekleyen> m_isleniyor;                 // under m_mutex
    bool m_gecti = false;                                // under m_mutex: the pass under way missed its deadline
    int m_soket = -1;                                    // under m_mutex: the judge's connection, to cut it
    bool m_son = false;                                  // under m_mutex
    std::vector<HakemOlayi> m_olaylar;                   // under m_mutex
    std::vector<std::pair<int, QString>> m_acilmayanlar; // under m_mutex: terminal, card
    std::vector<Ret> m_retler;                           // under m_mutex: refusals for the watch to send
    Saat::time_point m_esik = Saat::time_point::max();   // under m_mutex: the online pass is judged offline after it
    bool m_kesildi = false;                              // under m_mutex: ... and its connection was cut for it
    bool m_yaziyor = false;                              // under m_mutex: the pass's records are being written
    int m_arkaSoket = -1;                                // under m_mutex: the background thread's connection
    bool m_kopyaYenile = false;                          // under m_mutex: a refresh was asked for

    // Offline.
    std::unique_ptr<GecisGunlugu> m_gunluk; // the judge thread's
    QSqlDatabase m_kopyaDb;
    std::unique_ptr<KopyaSqlSession> m_kopyaSession;
    std::unique_ptr<GecisOrtami> m_kopyaOrtam;
    std::atomic<bool> m_cevrimdisi{false};
    std::atomic<bool> m_sunucuCevap{false}; // the server answered the background thread since
    std::atomic<int> m_gunlukSayisi{0};
    std::atomic<quint64> m_eklenen{0}; // journal entries made: a copy built meanwhile misses them
    std::condition_variable m_arkaUyan;
    Worker m_arka;
    Worker m_bekci;
    Worker m_hakem;
};
