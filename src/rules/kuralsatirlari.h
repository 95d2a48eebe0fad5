#pragma once

#include "kuraldenetimi.h"

class DataSet;

// The stretches of the rows of a windows or breaks data set (`basla`, `bitis`), as
// they stand in it, edits not yet stored included.
QList<Aralik> sureler(const DataSet *dataSet);

// The rows of a windows data set, new or changed, that run past midnight.
QList<int> geceyiGecenler(DataSet *pencereler);
// Splits such a row into the two windows it is judged as (geceParcalari): the row keeps its
// start and ends at midnight, and a new row of the same day type, kind and allowance runs
// from 00:00 to its end. Both wait to be stored with the others.
void geceyiBol(DataSet *pencereler, int row);
// The question that offers the split of that row.
QString geceBolmeSorusu(DataSet *pencereler, int row);

// Refuses (DbError, the edits kept) a new or changed row of a personal permissions data set
// that runs past midnight: it would never hold.
void geceIzniniReddet(DataSet *izinler);
