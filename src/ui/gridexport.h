#pragma once

#include <QString>

#include <stdexcept>

class QAbstractItemView;
struct GridTable;

// Writes a grid to a file: its visible columns with their captions and every row,
// groups expanded. Throws ExportError when the file cannot be written.
namespace GridExport {

enum class Kind {
    Spreadsheet, // an .xlsx workbook, cells typed as in the grid
    Html,        // one HTML table
    Text,        // one row a line, cells separated by tabs
    Xml,
};

class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString extension(Kind kind);  // "xlsx", "html", "txt", "xml"
QString filter(Kind kind);     // the save dialog's filter
QString buttonText(Kind kind); // "Excel'e Aktar", ...

// The file name with the kind's extension put on it.
QString withExtension(const QString &fileName, Kind kind);

void write(const QAbstractItemView *view, Kind kind, const QString &fileName);
void write(const GridTable &table, Kind kind, const QString &fileName);

// The usual export command: nothing when the grid has no row; otherwise a save dialog
// starting in `folder`, and the grid written to the chosen name with the kind's
// extension. Returns the file written, or empty.
QString exportWithDialog(QAbstractItemView *view, Kind kind, const QString &folder);

} // namespace GridExport
