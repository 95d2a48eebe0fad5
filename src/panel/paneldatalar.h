#pragma once

#include "connectionparams.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <memory>

class Clock;
class DataSet;
class SqlSession;

// The control panel's data module: the connection, the engine's statement runner and
// scratch query (`isci`), the runner of the terminal-state updates (`panelislem`) and
// the device table (`cihaztable`, "select * from cihazlar order by cihazno"). Every
// statement goes through the panel's runners, which write a failure to "Log.ini" and
// go on.
//
// The connection is kept: a trivial statement every few seconds finds a lost
// connection (the server restarted or went away), and once the server answers a new
// connection again the same handle is opened anew, so the runners and the device
// table go on working without a restart of the panel. Statements that fail meanwhile
// are in "Log.ini" as always.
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

    // How often the connection is checked; 0 stops the checks. Default 2000 ms.
    void setYoklamaAraligi(int ms);
    // One check: a found loss is reported, and a lost connection is opened again as
    // soon as the server answers.
    void yokla();

Q_SIGNALS:
    void baglantiKoptu();
    void yenidenBaglandi();

private:
    ConnectionParams m_params;
    const Clock &m_clock;
    QSqlDatabase m_baglanti;
    std::unique_ptr<SqlSession> m_isci;
    std::unique_ptr<SqlSession> m_panelislem;
    DataSet *m_cihaztable = nullptr;
    QTimer m_yoklama;
    bool m_kopuk = false;
};
