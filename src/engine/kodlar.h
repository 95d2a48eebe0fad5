#pragma once

#include <QString>

// The captions of the pass codes as the main window and the personnel form show them.

// `gecisdurum`: 1 entry allowed, 2 entry refused, 3 exit, 4 exit with an unknown
// card, 5 terminal of no door.
QString gecisdurumMetni(int gecisdurum);
// `hareketler.durummesaj` and `personel_giriscikis.mesaj`: the reasons 1 to 11, and 12
// for an allowed pass whose door did not open (KapiAcilmadi).
QString durummesajMetni(int durummesaj);
