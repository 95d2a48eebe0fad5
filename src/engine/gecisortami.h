#pragma once

#include "ayarlar.h"
#include "zaman.h"

#include <QtGlobal>

#include <functional>

class Clock;
struct GecisGerekcesi;
class HareketGorunumu;
class KararAlici;
class SqlSession;

// What a program hands the engine and the pass records: how it runs statements (the
// management program's runner throws DbError, the panel's logs and goes on), how it
// writes dates and times, its settings, its clock, who carries the verdict to the
// terminal, and the live movement view that the log's trimming counts.
struct GecisOrtami
{
    GecisOrtami(SqlSession &session_, const Clock &clock_)
        : session(session_)
        , clock(clock_)
    {}

    SqlSession &session;
    const Clock &clock;
    ProgramForm form = ProgramForm::Yonetim;
    EngineSettings settings;
    KararAlici *alici = nullptr;           // none: the verdict reaches no terminal
    HareketGorunumu *hareketler = nullptr; // management program only; none: no trimming
    int hareketSilLimit = 500;
    int hareketSilSayi = 100;
    // Read a pass's lookups in one round trip ahead of its steps (the answers are the
    // same; off, each lookup is its own statement, as when the read ahead fails).
    bool onOkuma = true;
    // A dry run: the pass is judged as it would be now and nothing is written or sent;
    // the open visits it would close count as closed. Its lookups are read ahead.
    bool kuru = false;
    // In a dry run, entry/exit records numbered from here on are left out (a pass
    // judged again as of its time does not see its own record or later ones).
    qint64 kayitSiniri = 0; // 0: none
    // In a dry run, the pass is one of the past, judged as of the clock: visits that
    // entered later are left out, and an exit made since is undone (the visit is open
    // again), so an exit asked about later finds the entry it closed.
    bool gecmis = false;
    // Filled with the facts of the judgement, when given.
    GecisGerekcesi *gerekce = nullptr;
    // Asked once the verdict is known, right before the pass is recorded: false leaves
    // the pass unrecorded and sends nothing (the caller has dealt with it otherwise).
    std::function<bool()> kayitOncesi;
};
