#pragma once

#include "clock.h"
#include "datalar.h"
#include "inifile.h"
#include "programfolder.h"
#include "testdatabase.h"

#include <memory>

// The data module of the management program on the test's database, as the windows
// get it.
class FormOrtami
{
public:
    std::unique_ptr<Tdatalar> baslat(TestDatabase &db, const QString &ayarlar = {})
    {
        db.writeSettings(ayarlar);
        m_ini = IniFile(ProgramFolder::file(QStringLiteral("sorvani.ini")));
        auto d = std::make_unique<Tdatalar>(m_ini, m_clock, [](const QString &m) { qWarning("%s", qPrintable(m)); });
        if (!d->DataModuleCreate())
            qFatal("data module did not start");
        return d;
    }

private:
    FixedClock m_clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30))};
    IniFile m_ini;
};
