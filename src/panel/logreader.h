#pragma once

#include "worker.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class IZKEM;

// What a terminal shows for a verdict, four lines: the verdict, the card text after
// five blanks, the name centred, an empty line. The card text is cut to 10 and the
// name to 20 characters.
QStringList ekranSatirlari(int izin, const QString &kartno, const QString &isim);
// What a terminal shows for a pass refused because no verdict came in time: the
// refusal's first line, the card text, "  Sistem meşgul", an empty line.
QStringList mesgulSatirlari(const QString &kartno);

// The terminal's commands for its verdicts, one queue and one thread per terminal, so
// that the window never waits for a terminal and a slow terminal holds up only its own
// verdicts. For each verdict in turn: an allowed pass opens the door and sounds, a
// refused one sounds and clears the screen; then, when the terminal's screen flag
// allows text, the lines are shown for two seconds. Showing gives way: a verdict that
// has a newer one waiting shows nothing, and a newer one cuts the two seconds short.
// Results are not examined: a terminal that is off line simply does nothing.
//
// A pass refused for want of a verdict (mesgul) sounds and clears like any refusal and
// shows "  Sistem meşgul". A terminal that numbers its passes gets its
// acknowledgements here too, ahead of the next verdict: they are never dropped for a
// newer one, since a pass not acknowledged comes again.
//
// The queue holds at most kSinir verdicts; when it is full the oldest waiting one goes
// (ekle returns it, so the caller can say so). sonlandir() ends the thread after the
// command under way, dropping what waits; then `bittiginde` wakes the UI thread, which
// joins it. Any thread may hand it verdicts and acknowledgements.
class KomutKuyrugu
{
public:
    static constexpr int kSinir = 16;

    struct Komutlar
    {
        int tetikSuresi = 30;
        int izinliSes = 0;
        int izinsizSes = 2;
        int gosterme = 2000; // ms the text stays before EndMessage
    };
    struct Karar
    {
        int izin = 0;
        QString kartno;
        QString isim;
        bool mesgul = false; // refused: no verdict came in time
    };

    // Starts at once. `cihaz` belongs to the UI thread and must outlive the thread.
    KomutKuyrugu(IZKEM *cihaz, const Komutlar &komutlar, std::function<void()> bittiginde);
    ~KomutKuyrugu();
    KomutKuyrugu(const KomutKuyrugu &) = delete;
    KomutKuyrugu &operator=(const KomutKuyrugu &) = delete;

    // A verdict for the terminal; the verdict dropped to make room, if any.
    std::optional<Karar> ekle(int izin, const QString &kartno, const QString &isim);
    // A refusal for want of a verdict, as ekle.
    std::optional<Karar> mesgul(const QString &kartno);
    // The terminal's number of a pass that has been dealt with (recorded or logged).
    void onayla(quint32 gecisNo);
    // Verdicts waiting or under way.
    int bekleyen() const;
    // UI thread: the allowed verdicts whose door did not open (OpenDoor failed) since the
    // last call; the panel takes their entries back. Each one wakes the UI thread.
    std::vector<Karar> acilmayanKapilar();

    void sonlandir();
    bool bitti() const { return m_worker.finished(); }
    void sonunuBekle();

private:
    void run();
    std::optional<Karar> koy(Karar karar);
    void calistir(Karar karar);
    // Waits up to `ms`, less when a newer verdict or the end comes; false at the end.
    bool goster(int ms);

    IZKEM *const m_cihaz;
    const Komutlar m_komutlar;
    const int m_makineNo;

    mutable std::mutex m_mutex;
    std::condition_variable m_uyan;
    std::deque<Karar> m_kararlar;      // under m_mutex
    std::deque<quint32> m_onaylar;     // under m_mutex
    bool m_isliyor = false;            // under m_mutex
    bool m_son = false;                // under m_mutex
    std::vector<Karar> m_acilmayanlar; // under m_mutex
    const std::function<void()> m_uyandir;
    Worker m_worker;
};
