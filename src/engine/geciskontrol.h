#pragma once

#include "gecisortami.h"

#include <QString>

// The verdict on one pass, as recorded.
struct GecisSonucu
{
    // false only when the panel ended at a failed first lookup, or `kayitOncesi` said no
    bool kaydedildi = false;
    int gecisdurum = 0;
    int durummesaj = 0;
    // The allowed flag the panel sends: 1 for an allowed entry or an exit, else 2.
    int izin() const { return gecisdurum == 1 || gecisdurum == 3 ? 1 : 2; }
};

// Judges one card pass at one terminal against the rules that hold for the card's
// owner now, and records it: the movement-log row with the verdict handed to the
// receiver, and the entry/exit record where one is due. Both programs judge with it;
// they differ only in what `ortam` gives. Nothing is kept between passes: rules,
// plans and doors are read afresh each time.
//
// The management program's runner throws DbError at the first failed statement and
// the evaluation ends there (what was written stays). The panel's runner logs and
// goes on; when the first lookup fails with a server error the pass is dropped
// without a record or verdict.
GecisSonucu GecisKontrol(const GecisOrtami &ortam, const QString &kartno, int cihazno);
