#pragma once

#include "gecisortami.h"

#include <QString>

// A pass that a terminal numbers (version 2 of the terminal protocol) reaches the host until
// the host acknowledges it, so after a dropped link or a restart of the host it may come
// again. Each one is judged and recorded once: the terminal number and pass number are kept
// in `terminal_gecisleri`, written in the same transaction as the pass's own records.
enum class NumaraliGecisSonucu {
    Kaydedildi,   // judged and recorded now
    ZatenVardi,   // recorded before: dropped, nothing judged, written or sent
    Kaydedilmedi, // the database did not take it (the failures are logged); nothing kept
};

// Judges the pass as GecisKontrol does, unless the terminal's pass of this number is
// recorded already. The verdict reaches the terminal as GecisKontrol sends it. A host that
// is killed half way leaves nothing of the pass behind (on the tables that keep
// transactions, InnoDB: the tables of a database created by this system), so the pass comes
// again and is judged afresh. A recorded pass may be acknowledged; one the database did not
// take is left unacknowledged, so that the terminal sends it again on its next link.
NumaraliGecisSonucu NumaraliGecisKontrol(const GecisOrtami &ortam, const QString &kartno, int cihazno, quint32 gecisNo);
