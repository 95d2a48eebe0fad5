#pragma once

#include "worker.h"

#include <QString>
#include <QStringList>

#include <functional>

class IZKEM;

// What a terminal shows for a verdict, four lines: the verdict, the card text after
// five blanks, the name centred, an empty line. The card text is cut to 10 and the
// name to 20 characters.
QStringList ekranSatirlari(int izin, const QString &kartno, const QString &isim);

// The card text of a pass event: the enroll number in decimal, five digits with
// leading zeros (a longer number keeps its last five), or "?????" for a number below
// 0 or, from the text form, a text that is not a number. The event's enroll number is
// a 32-bit integer: a number beyond it is no number to either form, so the text and
// the number form of one pass always give the same card text.
QString kartMetni(qint64 enrollNumber);
QString kartMetni(const QString &enrollNumber);

// The terminal's commands for one verdict, on a thread of its own so that the
// window never waits for a terminal: an allowed pass opens the door and sounds, a
// refused one sounds and clears the screen; then the lines are shown for two seconds
// when the terminal's screen flag allows text. Results are not examined: a terminal
// that is off line simply does nothing. Lives for one verdict; when its thread has
// ended it wakes the UI thread (`bittiginde`), which then lets it go.
class TLogReader
{
public:
    struct Komutlar
    {
        int tetikSuresi = 30;
        int izinliSes = 0;
        int izinsizSes = 2;
        int gosterme = 2000; // ms the text stays before EndMessage
    };

    // Starts at once. `cihaz` belongs to the UI thread and must outlive the thread.
    TLogReader(IZKEM *cihaz, int cihazno, int izin, const QString &kartno, const QString &isim,
               const Komutlar &komutlar, std::function<void()> bittiginde);
    ~TLogReader();
    TLogReader(const TLogReader &) = delete;
    TLogReader &operator=(const TLogReader &) = delete;

    IZKEM *cihaz() const { return m_cihaz; }
    int cihazno() const { return m_cihazno; }
    bool bitti() const { return m_worker.finished(); }
    void sonunuBekle();

private:
    void run();

    IZKEM *const m_cihaz;
    const int m_cihazno;
    const int m_izin;
    const QString m_kartno;
    const QString m_isim;
    const Komutlar m_komutlar;
    const int m_makineNo;
    Worker m_worker;
};
