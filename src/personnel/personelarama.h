#pragma once

#include "satirfiltresi.h"

#include <QList>

// The personnel list's search: rows whose card number, first name or surname begins
// with the text, letter case aside; "%" and "_" in the text stand for any run of
// characters and any one character, as in the LIKE pattern the text followed by "%".
// An empty text lets every row through.
SatirFiltresi::Kosul personelAramaKosulu(const QString &metin, const QList<int> &sutunlar);
