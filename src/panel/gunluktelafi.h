#pragma once

#include "ayarlar.h"
#include "gecisgunlugu.h"

#include <QList>
#include <QString>

#include <utility>

class DbError;
class SqlSession;

enum class TelafiSonucu {
    Yazildi,    // recorded now
    ZatenVardi, // recorded before (by an earlier catch-up, or online when the terminal sent it)
};

// Writes one journal entry to the database as if the panel had been online at its
// time: the pass judged by the engine as of its arrival, in one transaction with its
// key, so that an entry written before a restart, or a numbered pass the terminal sent
// again, is not written twice. Where the verdict now differs from the one the door got,
// the records keep what happened at the door (an entry refused at the door is taken back
// as a door that did not open; one let in there stays allowed) and "Log.ini" says so.
// `session` throws DbError on failure; the transaction is then rolled back.
TelafiSonucu TelafiYaz(SqlSession &session, const GecisGunlugu::Kayit &k, const EngineSettings &ayar);

// Counts the server's refusals of the journal's first entry. An entry that the server
// itself refuses (not a lost link, a time-out or a deadlock, which pass) would be
// refused again; after a few tries it is set aside, so that one bad entry does not hold
// every later pass, and the panel, offline for good.
class TelafiDenemesi
{
public:
    static constexpr int kDeneme = 3;
    // True when entry `sira` is to be set aside after this failure.
    bool birak(qint64 sira, const DbError &e);

private:
    qint64 m_sira = -1;
    int m_kez = 0;
};

// The "Log.ini" section that keeps an entry set aside: all of it, with the server's error.
QList<std::pair<QString, QString>> YazilamadiBolumu(const GecisGunlugu::Kayit &k, const DbError &e);
