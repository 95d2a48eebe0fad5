#pragma once

#include "baglantikanal.h"
#include "gecishakemi.h"
#include "logreader.h"
#include "panelayarlari.h"
#include "wakeup.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Clock;
class IZKEM;
class PanelDatalar;

// One entry of the device list per row of the terminal table: the row's connection
// settings as they were when the entry was made, its control instance ("Cihaz" and
// the device number, owned by the panel), its worker, the closed mark that the worker
// sets when it has stopped, and the queue of the terminal's commands for verdicts.
struct TCihazKaydi
{
    int id = 0; // the row's key: its state is written to this row alone
    CihazBaglantisi ayar;
    IZKEM *cihaz = nullptr;
    std::unique_ptr<TBaglantiKanal> kanal;
    std::atomic<bool> kapandi{true};
    std::shared_ptr<KomutKuyrugu> kuyruk; // shared with the judge, which sends verdicts to it
    bool sahip = false;                   // this panel holds the terminal's server lock; the worker runs only then
    int sonDurum = 0;                     // the state last stored for this entry: 0 none, 1 connected, 2 not
    bool korumasiz = false;               // no key set: a version 1 link, which anything on the network can take
};

// The control panel without its window: the data module, the device list with one
// connection worker per terminal row, the pass handling (terminal event → the judge
// with its own thread and connection → the terminal's command queue) and the closing
// sequence. The window (TPanelForm) and the service mode wire it to a screen or to
// standard output. Everything here runs on the thread that made it (the UI thread);
// the connection workers, command queues and the judge wake it, and it then takes what
// they left: reports, closed marks, what became of passes, ended threads.
class Panel : public QObject
{
    Q_OBJECT
public:
    using CihazYapici = std::function<IZKEM *()>;

    explicit Panel(const Clock &clock, QObject *parent = nullptr);
    ~Panel() override;

    // Seams, set before FormCreate: how a control instance is made (the terminal
    // control by default), the control's version value (asked of the control by
    // default), the workers' check period and wait step, the closing poll, how often
    // the database connection is checked, and how long a verdict's text stays shown.
    void setCihazYapici(CihazYapici yapici) { m_cihazYapici = std::move(yapici); }
    void setKontrolVersiyonu(qint64 value) { m_versiyon = value; }
    void setKontrolSuresi(int ms, int adimMs = TBaglantiKanal::kAdim);
    void setKapanisYoklamasi(int ms) { m_kapanisTimer.setInterval(ms); }
    void setVeritabaniYoklamasi(int ms) { m_veritabaniYoklamasi = ms; }
    void setGosterme(int ms) { m_komutlar.gosterme = ms; }
    // Whether a user is changing a cell of the device grid right now (the window
    // tells); the grid is then not read again under the user's hands.
    void setDuzenlemeSorusu(std::function<bool()> soru) { m_duzenleniyor = std::move(soru); }

    // The start of the window: settings from the file, the connection, the control's
    // version, every terminal's state reset, the device table. False when the
    // settings are wrong or the database cannot be reached (hata() tells why); the
    // panel then holds no terminal, and closing it ends it at once.
    bool FormCreate(const QString &ayarDosyasi);
    QString hata() const { return m_hata; }
    bool veritabaniYok() const { return m_veritabaniYok; } // the start failed at the connection
    bool bagli() const;
    // "SorvaniTakip Kontrol Panel " and the program's version; empty without connection.
    QString baslik() const { return m_baslik; }
    const PanelAyarlari &ayarlar() const { return m_ayarlar; }
    PanelDatalar *datalar() const { return m_datalar.get(); }
    qint64 kontrolVersiyonu() const { return m_versiyon; }

    // Makes the device entries and their workers from the terminal table as it is now.
    // Where the site has set no key for a terminal, its link is of version 1 and
    // "Log.ini" says so, once for each entry made.
    // A terminal number names one terminal: of rows that share one, only the first is
    // linked; the others show "not connected" and are named in "Log.ini".
    //
    // One panel links a terminal at a time: its worker starts only once the panel holds
    // the server lock of the terminal (kilitAdi), taken on the panel's connection. A
    // terminal another panel holds shows "not connected", "Log.ini" says why, and the
    // lock is asked for again every check period, so the terminal is taken over when its
    // owner ends or loses its database connection (the server then frees the lock).
    void CihazlaraBaglan();
    // Stores a state change of an entry's link: `durum` 1 or 2 and the grid.
    void UpdateState(TCihazKaydi &kayit, bool bagli);
    // "Bağlantıları Güncelle": every state reset, every worker ended and its link
    // closed, and the workers made again from the table. The old workers end without
    // the UI waiting on them; guncellemeBitti() tells when the new ones run.
    void BaglantilariGuncelle();
    bool guncelleniyor() const { return !m_eskiler.empty(); }

    const std::vector<std::unique_ptr<TCihazKaydi>> &CihazListesi() const { return m_liste; }
    // Terminals linked without a key (version 1 of the terminal protocol).
    bool korumasiz(int cihazno) const;
    // The server lock of a terminal: the database's name and the terminal's number.
    QString kilitAdi(int cihazno) const;
    IZKEM *cihaz(int cihazno) const; // the control instance "Cihaz<n>", or none

    // The closing sequence after a Yes to the exit question: every closed mark
    // cleared, every worker asked to stop, and the closing poll started; bitti() when
    // every worker has stopped and everything is released. False, changing nothing,
    // when closing is already under way.
    bool kapanisiBaslat();
    bool kapaniyor() const { return m_kapaniyor; }
    int kapananSayisi() const;

    // The terminal's pass events: each pass goes to the judge, stamped with the time
    // it arrived.
    void AttTransaction(IZKEM *sender, int enrollNumber);
    void AttTransactionEx(IZKEM *sender, const QString &enrollNumber);
    // A pass of a terminal that numbers its passes: judged unless it is recorded already, and
    // acknowledged once recorded, dropped as known, or logged as not taken by the database.
    void NumberedPass(IZKEM *sender, const QString &enrollNumber, quint32 gecisNo, const QDateTime &okuma);
    // One the terminal kept from before its link: recorded once as a pass whose door did not
    // open (an allowed entry taken back), with no word to the terminal, then acknowledged.
    void KeptPass(IZKEM *sender, const QString &enrollNumber, quint32 gecisNo, const QDateTime &okuma);
    // Passes waiting for the judge or under way, and verdicts and acknowledgements
    // waiting or under way in the command queues.
    int bekleyenKomutlar() const;
    GecisHakemi *hakem() const { return m_hakem.get(); }

Q_SIGNALS:
    void durumDegisti(int cihazno, bool bagli);
    void kararVerildi(int cihazno, int izin, const QString &isim, const QString &kartno);
    // A pass refused for want of a verdict (no answer in time, a full queue, no database).
    void gecisReddedildi(int cihazno, const QString &kartno, const QString &neden);
    // A numbered pass dropped as recorded already: its terminal sent it again.
    void gecisTekrarlandi(int cihazno, const QString &kartno, quint32 gecisNo);
    void guncellemeBitti();
    void kapanisIlerledi(int kapanan, int toplam);
    void bitti();
    void veritabaniKesildi();
    void veritabaniBaglandi();

private:
    // A worker woke the UI thread: store the waiting reports, follow the closing,
    // let ended workers go.
    void olaylar();
    // Wakes the UI thread to run olaylar(), from any thread.
    std::function<void()> uyandirici()
    {
        return [w = &m_wakeup] {
            w->signal();
        };
    }
    void kanalRaporlari();
    // Entries whose door did not open are taken back (KapiAcilmadi).
    void acilmayanKapilar();
    void kanalKapandi();
    void eskiKanallariBirak();

    void CihazlariKapa();
    bool kilitAl(const TCihazKaydi &kayit);
    void kilitBirak(TCihazKaydi &kayit);
    void sahipsizleriDene();
    void Timer1Timer();
    void gecis(int cihazno, const QString &kartno, quint32 gecisNo = 0, bool saklanan = false,
               const QDateTime &okuma = {});
    void hakemOlaylari();
    void durumlariYenidenYaz();
    void durumYaz(int id, int durum);
    bool duzenleniyor() const { return m_duzenleniyor && m_duzenleniyor(); }

    const Clock &m_clock;
    CihazYapici m_cihazYapici;
    qint64 m_versiyon = -1;
    int m_kontrolSuresi = TBaglantiKanal::kKontrolSuresi;
    int m_adim = TBaglantiKanal::kAdim;
    int m_veritabaniYoklamasi = 2000;
    KomutKuyrugu::Komutlar m_komutlar;
    std::function<bool()> m_duzenleniyor;

    QString m_ayarDosyasi; // read again for the terminals' keys on every rebuild
    QString m_hata;
    bool m_veritabaniYok = false;
    QString m_baslik;
    PanelAyarlari m_ayarlar;
    std::unique_ptr<PanelDatalar> m_datalar;
    std::unique_ptr<GecisHakemi> m_hakem;

    // Workers wake the UI thread through it; it outlives every worker.
    Wakeup m_wakeup;
    std::unique_ptr<QSocketNotifier> m_wakeupWatch;
    std::vector<std::unique_ptr<TCihazKaydi>> m_liste;
    std::vector<std::unique_ptr<TCihazKaydi>> m_eskiler; // ending during a rebuild
    std::vector<int> m_ayniNolar;                        // ids of the rows left unlinked for a number taken before

    bool m_kapaniyor = false;
    int m_sonKapanan = 0;
    QTimer m_kapanisTimer;
    QTimer m_kilitTimer; // asks again for the locks of terminals another panel holds
};
