#pragma once

#include "ayarlar.h"
#include "gecisgunlugu.h"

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
