#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct RaporTablosu;

// A report written to a file, in the kind its extension names. Failures throw
// GridExport::ExportError.
namespace RaporYazici {

enum class Tur {
    Xlsx, // a workbook: the title on the first row, groups expanded with their outline,
          // typed cells in the grid's formats, the group footers and the footer row
    Pdf,  // the printout
    Csv,  // the rows read, the grouping columns first, separated by ";", then the sums
    Html, // the printout as a web page
};

// The kind of a file name's extension; none for any other extension.
std::optional<Tur> turu(const QString &dosyaAdi);
// The save dialog's filter: xlsx first, then pdf, csv, html.
QString filtre();
// A name without one of the extensions gets ".xlsx".
QString uzantili(const QString &dosyaAdi);

void yaz(const RaporTablosu &tablo, const QString &dosyaAdi);

// One line per row read, cells as the grid shows them, separated by tabs, the grouping
// columns first (the command line's output).
QStringList satirlar(const RaporTablosu &tablo);

} // namespace RaporYazici
