#pragma once

#include <QString>
#include <QVariant>

class DataSet;
class SqlSession;

// The code tables of companies, departments and sections. A card keeps each code in
// one byte (`sirket_kod`, `departman_kod`, `bolum_kod`, tinyint unsigned), so a code's
// number stays from 1 to 255: a new code takes the lowest number that is free, and a
// 256th code is refused. A number is free when no code has it and no card, live or
// archived, still carries it: a card that kept the number of a deleted code must not
// fall silently to the next code added.
namespace KodTablosu {

constexpr int kEnBuyukNumara = 255;

// The card column that carries the codes of `tablo` ("kodlar_sirket" -> "sirket_kod").
QString kartSutunu(const QString &tablo);
// The lowest free number of `tablo`, leaving out `ayrilan`; 0 when none is left.
int bosNumara(SqlSession &s, const QString &tablo, const QList<int> &ayrilan = {});
// "En fazla 255 ... tanımlanabilir ..." for `tablo`.
QString doluMesaji(const QString &tablo);
// Numbers the new rows of a code table's data set as above; storing one when no number
// is left is refused with doluMesaji().
void numaralandir(DataSet &ds, SqlSession &s);
// The question before a code is deleted, with the cards that carry it.
QString silmeSorusu(SqlSession &s, const QString &tablo, const QVariant &id, const QString &ad);

} // namespace KodTablosu
