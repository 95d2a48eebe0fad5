#pragma once

class DataSet;

// Card numbers of the cards' data set as a pass finds them: every new or changed card's
// number in the form the terminals send, a card stored short before included, once it
// is saved.
void kartNumaralariniBicimle(DataSet &kartlar);
