#pragma once

#include "sqlsession.h"

#include <QDate>
#include <QString>

// The panel's copy of what judging reads, for the time the database does not answer:
// cards, groups, the plans and personal windows of today and tomorrow, day types'
// windows and breaks, doors, and the visits of today (which also give the doors'
// occupancy). It is an SQLite file in the program folder, and the engine runs its own
// statements on it, so a pass judged offline follows the same rules as one judged
// online. Passes judged offline are written into it, so the next one sees them.
namespace AnlikKopya {

// Builds a fresh copy from `kaynak` as of `bugun` into `dosya`, replacing it in one
// rename: a reader never sees half a copy. False (and `hata`) when it failed.
bool olustur(SqlSession &kaynak, const QDate &bugun, const QString &dosya, QString *hata = nullptr);

// Opens a copy as the named connection.
QSqlDatabase ac(const QString &dosya, const QString &baglantiAdi);

} // namespace AnlikKopya

// The statement runner over a copy: it takes the statements written for the server and
// gives them to SQLite, whose literals are single-quoted without backslash escapes, and
// whose dates compare as text, so a date is written in full ("2026-1-5" is
// "2026-01-05"), as the server reads it. Failures throw DbError.
class KopyaSqlSession : public SqlSession
{
public:
    using SqlSession::SqlSession;

    SqlRows select(const QString &sql) override;
    void exec(const QString &sql) override;
    SqlRows execAll(const QStringList &statements) override;
};

// The statement in SQLite's terms (see KopyaSqlSession).
QString sqliteMetni(const QString &sql);
