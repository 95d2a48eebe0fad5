#pragma once

#include "connectionparams.h"

#include "wakeup.h"
#include "worker.h"
#include <QObject>
#include <QSqlDatabase>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class Clock;
class DataSet;
class SqlSession;

// The control panel's data module: the connection, the engine's statement runner and
// scratch query (`isci`), the runner of the terminal-state updates (`panelislem`) and
// the device table (`cihaztable`, "select * from cihazlar order by cihazno"). Every
// statement goes through the panel's runners, which write a failure to "Log.ini" and
// go on.
//
// The connection is kept: a trivial statement every few seconds, on a thread and a
// connection of its own so that the UI thread never waits on a server that does not
// answer, finds a lost connection (the server restarted, went away or hangs), and
// once the server answers a new connection again the same handle is opened anew, so
// the runners and the device table go on working without a restart of the panel.
// Statements that fail meanwhile are in "Log.ini" as always.
class PanelDatalar : public QObject
{
    Q_OBJECT
public:
    static const QString kConnectionName;

    PanelDatalar(const ConnectionParams &params, const Clock &clock, QObject *parent = nullptr);
    ~PanelDatalar() override;

    // Connects and opens the device table; throws DbError.
    void baglan();
    bool bagli() const { return m_isci != nullptr; } // the start connected
    // The connection is open but was found lost and has not been opened again yet.
    bool kopuk() const { return m_kopuk; }

    SqlSession &isci() { return *m_isci; }
    SqlSession &panelislem() { return *m_panelislem; }
    DataSet *cihaztable() const { return m_cihaztable; }

    // Reads the device table again unless a row is being changed; a failure goes to
    // "Log.ini". `duzenleniyor` tells whether a user is editing a cell right now.
    void cihazTablosunuYenile(bool duzenleniyor = false);

    // How often the connection is checked; 0 stops the checks. Default 2000 ms. Set
    // before baglan().
    void setYoklamaAraligi(int ms);

    // Stores a terminal row's state (`durum`) on the checking thread's connection, so
    // that the UI thread never waits for it; of states not yet written, a row's latest
    // wins. Without checks (interval 0) it is written at once.
    void durumYaz(int id, int durum);

    // The terminal states as the last check read them (row id → `durum`), this
    // panel's and another's: the grid shows them without reading the table on the UI
    // thread. durumlarOkundu() tells when they changed.
    std::optional<int> okunanDurum(int id) const;

Q_SIGNALS:
    void baglantiKoptu();
    void yenidenBaglandi();
    void durumlarOkundu();

private:
    // The checking thread: reports each change between answering and not.
    void yoklamaCalis();
    void yoklamaSonucu();
    void yoklamayiDurdur();

    ConnectionParams m_params;
    const Clock &m_clock;
    QSqlDatabase m_baglanti;
    std::unique_ptr<SqlSession> m_isci;
    std::unique_ptr<SqlSession> m_panelislem;
    DataSet *m_cihaztable = nullptr;
    std::atomic<int> m_yoklamaAraligi{2000};
    bool m_kopuk = false;

    Wakeup m_wakeup;
    std::unique_ptr<QSocketNotifier> m_wakeupWatch;
    std::mutex m_mutex;
    std::condition_variable m_yoklamaUyan;
    bool m_yoklamaSon = false;                     // under m_mutex
    int m_yoklamaSoketi = -1;                      // under m_mutex: cut to end a hung check
    std::optional<bool> m_yoklamaCevabi;           // under m_mutex: the server answers, or not
    std::map<int, int> m_durumlar;                 // under m_mutex: row id → state to write
    std::optional<std::map<int, int>> m_okunanlar; // under m_mutex: read, not yet taken
    std::map<int, int> m_gosterilenler;            // the UI thread's copy of the states read
    Worker m_yoklayici;
};
