#pragma once

#include "gecisortami.h"

#include <QDateTime>
#include <QString>

// A pass that a terminal numbers (version 2 of the terminal protocol) reaches the host until
// the host acknowledges it, so after a dropped link or a restart of the host it may come
// again. Each one is judged and recorded once: it is kept in `terminal_gecisleri`, written in
// the same transaction as the pass's own records.
//
// A terminal that is replaced or reset may number its passes from 1 again, so a number alone
// does not tell a pass sent again from a new one. A pass sent again comes as it came first:
// the same number, card and time of the read (the terminal's clock). So a pass is the one
// recorded only when all three match; a recorded number with another card or another time is
// a new pass, judged like any.
struct NumaraliGecis
{
    int cihazno = 0;
    quint32 gecisNo = 0;
    QString kartno;
    QDateTime okuma; // the terminal's time of the read; invalid when it sent none that is a date
};

enum class NumaraliGecisSonucu {
    Kaydedildi,   // judged and recorded now
    ZatenVardi,   // recorded before: dropped, nothing judged, written or sent
    Kaydedilmedi, // the database did not take it (the failures are logged); nothing kept
};

// The condition on `terminal_gecisleri` that finds the pass if it is recorded, on the server
// and on the panel's copy alike. Rows written before the card and time were kept (`kartno`
// empty) match by number, unless the pass was read well after that number was recorded: then
// it cannot be the pass recorded.
QString NumaraliGecisKosulu(const NumaraliGecis &g);
// The statement that keeps the pass as recorded at `zaman` (the host's clock).
QString NumaraliGecisEkle(const NumaraliGecis &g, const QDateTime &zaman);
// "Log.ini": a pass dropped as recorded already (the terminal sent it again).
void TekrarGecisLogla(const NumaraliGecis &g, const QDateTime &zaman);

// Judges the pass as GecisKontrol does, unless this pass is recorded already (then it is
// logged as dropped). The verdict reaches the terminal as GecisKontrol sends it. A host that
// is killed half way leaves nothing of the pass behind (on the tables that keep
// transactions, InnoDB: the tables of a database created by this system), so the pass comes
// again and is judged afresh. A recorded pass may be acknowledged; one the database did not
// take is left unacknowledged, so that the terminal sends it again on its next link.
NumaraliGecisSonucu NumaraliGecisKontrol(const GecisOrtami &ortam, const NumaraliGecis &gecis);
