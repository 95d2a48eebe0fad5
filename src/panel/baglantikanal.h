#pragma once

#include "worker.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class IZKEM;
class SqlRows;

// A terminal row's connection settings, copied when its worker is made.
struct CihazBaglantisi
{
    int cihazno = 0;
    quint8 baglantitipi = 1; // 1 network; any other value is treated as serial
    QString ipAdres;         // up to 20 characters
    int ipPort = 0;
    int makineNo = 0;
    int baudKodu = 0;
    quint8 portNo = 0;
    bool aktif = false; // the row's `aktif` is 1

    // Row `row` of "select * from cihazlar".
    static CihazBaglantisi satirdan(const SqlRows &rows, int row);
    bool ag() const { return baglantitipi == 1; }
    // The baud rate of a code: 1 9600, 2 19200, 3 38400, 4 57600, 5 115200, else 0.
    static int baudRate(int kod);
};

// The worker that keeps one terminal's link, on a thread of its own: it opens the
// link, probes it every check period, opens it again when it was lost, drops it when
// the row is not active, and reports each change of the link to the UI thread, which
// stores it (UpdateState).
//
// Talking to the UI thread: a report is left in the worker and the UI thread is woken
// (`uyandir`); it takes every waiting report (raporuAl) and answers each
// (raporIslendi). The worker waits for the answer, but gives up at once when
// termination is requested, so a UI thread that ends workers never waits on a report
// it has not run yet. When the worker stops on its stop request it ends its session,
// sets the closed mark it was given and wakes the UI thread; it wakes it too when the
// thread has ended (bitti), for any reason.
//
// The stop and termination requests, the connected flag, the closed mark and the end
// mark are atomics, each with one writer; the report goes under the worker's mutex.
// The terminal control is used from this thread; its calls are serialised inside.
class TBaglantiKanal
{
public:
    static constexpr int kKontrolSuresi = 10000; // ms
    static constexpr int kAdim = 500;            // ms, the wait is taken in such steps
    static constexpr int kOlayMaskesi = 0x7FFF;
    static constexpr int kOturumSonuSuresi = 500; // ms, the goodbye at closing

    // `cihaz` belongs to the UI thread and outlives the worker; `kapandi` is the closed
    // mark of the worker's device entry; `uyandir` wakes the UI thread, from any thread.
    TBaglantiKanal(IZKEM *cihaz, const CihazBaglantisi &baglanti, int sira, bool genisOlaylar,
                   std::atomic<bool> *kapandi, std::function<void()> uyandir);
    ~TBaglantiKanal();
    TBaglantiKanal(const TBaglantiKanal &) = delete;
    TBaglantiKanal &operator=(const TBaglantiKanal &) = delete;

    // Before start(): the period between probes, and the step of the wait.
    void setKontrolSuresi(int ms, int adimMs = kAdim);
    void start();

    int cihazno() const { return m_baglanti.cihazno; }
    int sira() const { return m_sira; }
    IZKEM *cihaz() const { return m_cihaz; }
    bool bagli() const { return m_bagli.load(); }

    // Stop: leave the loop, end the session, set the closed mark.
    void durdur();
    bool durdurulsun() const { return m_durdur.load(); }
    // Termination: end at once, without ending the session or setting the mark.
    void sonlandir();
    bool sonlandirilsin() const { return m_sonlandir.load(); }
    // The thread has ended (or was never started).
    bool bitti() const { return m_worker.finished(); }
    // Waits until the thread has ended.
    void sonunuBekle();

    // UI thread: the state waiting to be stored, if any.
    std::optional<bool> raporuAl();
    // UI thread: the report taken has been stored.
    void raporIslendi();

private:
    void run();
    void kontrolEt();
    // False when termination was requested while waiting.
    bool raporla(bool bagli);
    // Waits one step; false when termination or stop was requested.
    bool bekle(int ms);

    IZKEM *const m_cihaz;
    const CihazBaglantisi m_baglanti;
    const int m_sira;
    const bool m_genisOlaylar;
    std::atomic<bool> *const m_kapandi;
    const std::function<void()> m_uyandir;
    int m_kontrolSuresi = kKontrolSuresi;
    int m_adim = kAdim;

    std::atomic<bool> m_durdur{false};
    std::atomic<bool> m_sonlandir{false};
    std::atomic<bool> m_bagli{false};

    std::mutex m_mutex;
    std::condition_variable m_uyan;
    std::optional<bool> m_rapor; // under m_mutex
    bool m_islendi = false;      // under m_mutex
    Worker m_worker;
};
