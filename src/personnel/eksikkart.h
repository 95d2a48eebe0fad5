#pragma once

#include <QString>
#include <QVariant>

// A card is incomplete while it has no group (the door refuses the person, no
// deduction is computed) or no hourly wage (every deduction comes out 0): cards taken
// over from payroll start so. The mark is read from the card itself, not stored, so it
// goes away as soon as the group and wage are set, whichever program sets them, and
// stored databases need nothing new.
namespace EksikKart {

// What the card lacks, e.g. "grubu yok, saatlik ücreti yok"; empty for a complete card.
// `grupVar`: the card's group names an existing group.
QString eksikler(bool grupVar, const QVariant &saatUcreti);

// The mark the card window shows; empty for a complete card.
QString uyari(bool grupVar, const QVariant &saatUcreti);

// An SQL condition on `personel_kartlari` as `p`: the card is incomplete.
QString kosul();

} // namespace EksikKart
