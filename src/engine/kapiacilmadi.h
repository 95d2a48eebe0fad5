#pragma once

#include "gecisortami.h"

#include <QString>

// The reason recorded for an allowed pass whose door did not open.
constexpr int KapiAcilmadiMesaji = 12;

// The door of an allowed entry did not open: the terminal answered that it could not trigger
// it, or the link was lost before it answered. Nobody went in, so no visit may be counted or
// charged: the terminal's latest movement row of the card, when it is an allowed entry,
// becomes a refused one (`gecisdurum` 2) with the reason 12, and the entry record it made
// loses its permission (`giris_izin` 0, `mesaj` 12), which the deduction computation and the
// count of the window's use then pass over. An exit whose door did not open stays recorded:
// the visit is then taken to have ended at that exit, which charges the person less, never
// more. Returns whether an entry was taken back.
bool KapiAcilmadi(const GecisOrtami &ortam, int cihazno, const QString &kartno);

// A pass the terminal kept from before its link: swiped while no host was linked, its door
// stayed shut, and the host got it perhaps long after. An allowed entry is taken back as
// above. An exit stays recorded, but as the host got it late it must not charge the person
// more than if it had never come: an exit without entry loses the visit it made up
// (`giris_izin` 0, `mesaj` 12), and an exit that closed a visit later than the system would
// have closed it open (its entry plus `ekcikissaat`) closes it then instead, as an assumed
// exit (`ellecikis` 1). Returns whether anything was changed.
bool SaklananGecisKapiAcilmadi(const GecisOrtami &ortam, int cihazno, const QString &kartno);
