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
