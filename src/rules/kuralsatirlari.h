#pragma once

#include "kuraldenetimi.h"

class DataSet;

// The stretches of the rows of a windows or breaks data set (`basla`, `bitis`), as
// they stand in it, edits not yet stored included.
QList<Aralik> sureler(const DataSet *dataSet);
