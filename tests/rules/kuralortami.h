#pragma once

#include "clock.h"
#include "datalar.h"
#include "inifile.h"
#include "programfolder.h"
#include "testdatabase.h"

#include <QtTest>

#include <memory>

// The data module of the management program on a test database, for the rules
// windows: each case fills the tables, then starts it, so the data sets read them.
class KuralOrtami
{
public:
    TestDatabase db;

    SqlSession &s() { return db.session(); }

    Tdatalar &baslat()
    {
        m_datalar.reset();
        db.writeSettings();
        m_ini = IniFile(ProgramFolder::file(QStringLiteral("sorvani.ini")));
        m_datalar = std::make_unique<Tdatalar>(m_ini, m_clock, [](const QString &m) { QFAIL(qPrintable(m)); });
        if (!m_datalar->DataModuleCreate())
            qFatal("the data module did not start");
        return *m_datalar;
    }
    void bitir() { m_datalar.reset(); }

    int sayi(const QString &sql) { return s().select(sql).value(0, 0).toInt(); }

private:
    FixedClock m_clock{QDateTime(QDate(2024, 1, 3), QTime(9, 30))};
    IniFile m_ini;
    std::unique_ptr<Tdatalar> m_datalar;
};
