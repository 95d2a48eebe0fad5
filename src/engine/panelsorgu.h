#pragma once

#include "sqlsession.h"

#include <QList>

#include <utility>

class Clock;

// The control panel's statement runner and scratch query: a failed statement does not
// stop the panel. It is written to "Log.ini" in the program folder (HataKaydet) and
// the work goes on; a failed SELECT gives a result whose first use raises the error,
// as the closed query of the original does.
class PanelSqlSession : public SqlSession
{
public:
    PanelSqlSession(const QSqlDatabase &db, const Clock &clock);

    // SorguAc: runs a SELECT.
    SqlRows select(const QString &sql) override;
    // SorguCalistir: runs a statement (or a script; the first failure stops the rest).
    void exec(const QString &sql) override;
    // Statements in one round trip, each run as SorguCalistir runs one: a failed one
    // is logged and the rest still run.
    SqlRows execAll(const QStringList &statements) override;

    // Statements that failed (and were logged) since the count was last cleared, and
    // whether one of them failed for a lost link or a time-out.
    int hatalar() const { return m_hatalar; }
    bool koptu() const { return m_koptu; }
    void hatalariSifirla()
    {
        m_hatalar = 0;
        m_koptu = false;
    }

private:
    void hata(const QString &sql, int number);

    const Clock &m_clock;
    int m_hatalar = 0;
    bool m_koptu = false;
};

// Writes one failed statement to "Log.ini" in the program folder: section = the date
// and time of the failure (yyyy-mm-dd hh:mm:ss), keys "Sql_Text" and "HataKodu" (the
// server's error number, 0 when the failure did not come from the server). A second
// failure in the same second replaces the first one's values. Safe from any thread.
void HataKaydet(const QString &sql, int code, const QDateTime &at);

// Adds sections to the end of "Log.ini" without reading it, each section a list of
// key and value pairs: for entries that come in bursts and must each stay (passes
// refused when no verdict came), so every section is named by the time of writing
// with milliseconds and a running number. Safe from any thread.
void LogaEkle(const QList<QList<std::pair<QString, QString>>> &bolumler, const QDateTime &at);
