/*
 * Runs the Panel without a window: its signals become timestamped lines on an output stream, and
 * SIGTERM or SIGINT become the Panel's closing sequence. The constructor connects the Panel's
 * signals to the line writer. baslat starts the panel and connects the devices. sinyalleriYakala
 * routes signals through a socket pair into the event loop, where durdur begins the closing; the
 * bitti signal is passed on once the Panel has finished. The socket pair is global state shared by
 * the handler and this object.
 */
#include "servis.h"

#include "cihazgridmodeli.h"
#include "panel.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to end 0 and the notifier reads end 1; both are -1 while no handlers are
// installed.
int g_sinyalBoru[2] = {-1, -1};

void sinyalYakalayici(int sinyal)
{
    // The signal number fits in one byte. The handler makes only a write call, which is
    // async-signal-safe, and restores errno so the interrupted code sees its own value.
    const char bayt = char(sinyal);
    const int saklanan = errno;
    // A failed write is ignored; end 0 is non-blocking, so the handler never waits.
    [[maybe_unused]] const ssize_t n = ::write(g_sinyalBoru[0], &bayt, 1);
    errno = saklanan;
}

} // namespace

PanelServisi::PanelServisi(Panel &panel, QTextStream &cikti, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_cikti(cikti)
{
    connect(&m_panel, &Panel::durumDegisti, this, [this](int cihazno, bool bagli) {
        // The state is written as 1 for connected and 2 for not, the same codes that durumMetni
        // turns into text.
        yaz(QStringLiteral("durum"),
            QStringLiteral("cihaz=%1 durum=%2 %3")
                .arg(cihazno)
                .arg(bagli ? 1 : 2)
                .arg(tirnakla(CihazGridModeli::durumMetni(bagli ? 1 : 2, m_panel.korumasiz(cihazno)))));
    });
    connect(&m_panel, &Panel::kararVerildi, this,
            [this](int cihazno, int izin, const QString &isim, const QString &kartno) {
                // Free texts pass through tirnakla, so a name containing spaces or quotes stays
                // one field.
                yaz(QStringLiteral("karar"), QStringLiteral("cihaz=%1 izin=%2 kart=%3 isim=%4")
                                                 .arg(cihazno)
                                                 .arg(izin)
                                                 .arg(tirnakla(kartno), tirnakla(isim)));
            });
    connect(&m_panel, &Panel::gecisReddedildi, this, [this](int cihazno, const QString &kartno, const QString &neden) {
        yaz(QStringLiteral("ret"),
            QStringLiteral("cihaz=%1 kart=%2 neden=%3").arg(cihazno).arg(tirnakla(kartno), tirnakla(neden)));
    });
    connect(&m_panel, &Panel::gecisTekrarlandi, this, [this](int cihazno, const QString &kartno, quint32 gecisNo) {
        yaz(QStringLiteral("tekrar"),
            QStringLiteral("cihaz=%1 kart=%2 gecisno=%3").arg(cihazno).arg(tirnakla(kartno)).arg(gecisNo));
    });
    connect(&m_panel, &Panel::veritabaniKesildi, this,
            [this] { yaz(QStringLiteral("veritabani"), QStringLiteral("kesildi")); });
    connect(&m_panel, &Panel::veritabaniBaglandi, this,
            [this] { yaz(QStringLiteral("veritabani"), QStringLiteral("yeniden baglandi")); });
    connect(&m_panel, &Panel::kapanisIlerledi, this, [this](int kapanan, int toplam) {
        yaz(QStringLiteral("kapanis"), QStringLiteral("%1/%2").arg(kapanan).arg(toplam));
    });
    connect(&m_panel, &Panel::bitti, this, [this] {
        // The line is written before bitti is emitted, so it is on the stream before anything that
        // reacts to bitti ends the program.
        yaz(QStringLiteral("bitti"));
        Q_EMIT bitti();
    });
}

PanelServisi::~PanelServisi()
{
    if (m_sinyalNotifier) {
        // The handlers are reset to default before the descriptors are closed, so a late signal
        // cannot write into a closed or reused descriptor.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        ::close(g_sinyalBoru[0]);
        ::close(g_sinyalBoru[1]);
        g_sinyalBoru[0] = g_sinyalBoru[1] = -1;
    }
}

QString PanelServisi::tirnakla(const QString &metin)
{
    QString t = metin;
    // Backslashes are escaped first; escaping them after the quotes would double the backslashes
    // just added. For example, the text a"b comes out as "a\"b".
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    t.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString PanelServisi::satir(const QDateTime &zaman, const QString &ne, const QString &ayrinti)
{
    // Time with milliseconds, then the kind of event, then the details after one space; empty
    // details add no trailing space.
    QString s = zaman.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + ne;
    if (!ayrinti.isEmpty())
        s += QLatin1Char(' ') + ayrinti;
    return s;
}

void PanelServisi::yaz(const QString &ne, const QString &ayrinti)
{
    // Each line is flushed at once, so a reader of the stream sees every event as it happens.
    m_cikti << satir(QDateTime::currentDateTime(), ne, ayrinti) << '\n';
    m_cikti.flush();
}

bool PanelServisi::baslat(const QString &ayarDosyasi, QTextStream &hata)
{
    if (!m_panel.FormCreate(ayarDosyasi)) {
        // veritabaniYok tells an unreachable database from a bad setting; in both cases the
        // settings file name follows on its own line.
        if (m_panel.veritabaniYok())
            hata << "sorvanipanel: the database cannot be reached: " << m_panel.hata() << '\n';
        else
            hata << "sorvanipanel: a setting is not valid: " << m_panel.hata() << '\n';
        hata << "sorvanipanel: settings file: " << ayarDosyasi << '\n';
        hata.flush();
        return false;
    }
    yaz(QStringLiteral("basladi"), tirnakla(m_panel.baslik()));
    // The devices are connected before their count is logged.
    m_panel.CihazlaraBaglan();
    yaz(QStringLiteral("cihazlar"), QStringLiteral("sayi=%1").arg(m_panel.CihazListesi().size()));
    return true;
}

bool PanelServisi::sinyalleriYakala()
{
    // SOCK_CLOEXEC keeps the descriptors out of child processes. On failure nothing is installed
    // and the notifier stays null, so the destructor leaves the handlers alone.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_sinyalBoru) != 0)
        return false;
    ::fcntl(g_sinyalBoru[0], F_SETFL, O_NONBLOCK);
    m_sinyalNotifier = new QSocketNotifier(g_sinyalBoru[1], QSocketNotifier::Read, this);
    connect(m_sinyalNotifier, &QSocketNotifier::activated, this, &PanelServisi::sinyalGeldi);
    struct sigaction sa = {};
    sa.sa_handler = sinyalYakalayici;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0;
}

void PanelServisi::sinyalGeldi()
{
    char bayt = 0;
    // A failed read means there was nothing to take. The byte carries the signal number, and any
    // value other than SIGINT is reported as SIGTERM.
    if (::read(g_sinyalBoru[1], &bayt, 1) != 1)
        return;
    durdur(bayt == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
}

void PanelServisi::durdur(const QString &neden)
{
    // A repeated signal during the closing writes no further line.
    if (!m_panel.kapanisiBaslat())
        return; // already closing: it ends the program anyway
    yaz(QStringLiteral("kapaniyor"), neden);
}
