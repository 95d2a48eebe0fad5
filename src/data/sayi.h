#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Numbers as the programs write and read them: in Turkish, whatever the machine's
// language ("85,50": a decimal comma and no thousands separator). Every number field
// and grid cell goes through these two, so a wage typed as a clerk writes it is stored
// as that amount and shown back the same way.
namespace Sayi {

// Turkish (Turkey), without group separators: "1234,5", never "1.234,5".
QLocale yerel();

// `deger` with at least `enAz` and at most `enCok` digits after the comma.
QString yaz(double deger, int enAz = 0, int enCok = 6);

// A number as a Turkish clerk writes it: "85,50", also "85.50" (one point or comma is
// the decimal separator), "-3", ",5", and "1.234,50" (points grouping thousands before
// a comma). Anything else, "1.234.567" and "12abc" included, gives nothing.
// `ondalik`: how many digits were written after the separator.
std::optional<double> oku(const QString &metin, int *ondalik = nullptr);

} // namespace Sayi
