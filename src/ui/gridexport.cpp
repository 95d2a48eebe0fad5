/*
 * Writes a GridTable as an xlsx spreadsheet, an HTML page, tab-separated text or XML.
 * exportWithDialog asks for a name, adds the kind's extension and calls write, which builds the
 * table from the view and dispatches by kind. The HTML, text and XML writers go through QSaveFile,
 * so the target file is replaced only when commit succeeds. Every failure throws ExportError
 * naming the file and the reason. Group rows carry only column 0's text and a level, which each
 * format shows as indentation, a level attribute or an outline level.
 */
#include "gridexport.h"

#include "filedialogs.h"
#include "gridtable.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <memory>

namespace GridExport {

namespace {

[[noreturn]] void cannotWrite(const QString &fileName, const QString &why)
{
    throw ExportError(QStringLiteral("%1 yazılamadı: %2").arg(fileName, why).toStdString());
}

void commit(QSaveFile &file)
{
    // A failed commit throws, and the file that was already there is left as it was.
    if (!file.commit())
        cannotWrite(file.fileName(), file.errorString());
}

QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

void writeHtml(const GridTable &t, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(fileName, file.errorString());
    QTextStream out(&file);
    out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << html(t.title.isEmpty() ? QFileInfo(fileName).baseName() : t.title)
        << "</title>\n<style>body,table{font-family:sans-serif;font-size:10pt}table{border-collapse:collapse}"
           "th{background:#B0CBF0;text-align:left}th,td{border:1px solid #8FAEDB;padding:2px 6px}"
           "tr.g td,tr.t td{font-weight:bold;background:#D9EAF7}td.r{text-align:right}</style>\n</head>\n<body>\n";
    if (!t.title.isEmpty())
        out << "<h3>" << html(t.title).replace(QLatin1Char('\n'), QStringLiteral("<br>")) << "</h3>\n";
    out << "<table>\n<tr>";
    for (const QString &caption : t.captions)
        out << "<th>" << html(caption) << "</th>";
    out << "</tr>\n";
    for (const GridTable::Row &row : t.rows) {
        if (row.group) {
            // A group row spans every column and is indented by four no-break spaces per level, so
            // level 2 gives eight.
            out << "<tr class=\"g\"><td colspan=\"" << t.columnCount() << "\">" << QString(row.level * 4, QChar(0xA0))
                << html(t.text(row, 0)) << "</td></tr>\n";
            continue;
        }
        // Total rows get class "t", which the style makes bold on the group background.
        out << (row.total ? "<tr class=\"t\">" : "<tr>");
        for (int c = 0; c < t.columnCount(); ++c)
            out << (t.alignments.value(c) & Qt::AlignRight ? "<td class=\"r\">" : "<td>") << html(t.text(row, c))
                << "</td>";
        out << "</tr>\n";
    }
    out << "</table>\n</body>\n</html>\n";
    out.flush();
    commit(file);
}

void writeText(const GridTable &t, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(fileName, file.errorString());
    QTextStream out(&file);
    // Tabs and line breaks inside a text become spaces, so each row stays on one line with one tab
    // between its fields.
    auto clean = [](QString s) {
        return s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    QStringList line;
    for (const QString &caption : t.captions)
        line << clean(caption);
    out << line.join(QLatin1Char('\t')) << '\n';
    for (const GridTable::Row &row : t.rows) {
        line.clear();
        if (row.group) {
            // A group row is indented by one tab per level and has only its label.
            out << QString(row.level, QLatin1Char('\t')) << clean(t.text(row, 0)) << '\n';
            continue;
        }
        for (int c = 0; c < t.columnCount(); ++c)
            line << clean(t.text(row, c));
        out << line.join(QLatin1Char('\t')) << '\n';
    }
    out.flush();
    commit(file);
}

void writeXml(const GridTable &t, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(fileName, file.errorString());
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    xml.writeStartElement(QStringLiteral("columns"));
    for (const QString &caption : t.captions)
        xml.writeTextElement(QStringLiteral("column"), caption);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    for (const GridTable::Row &row : t.rows) {
        if (row.group) {
            xml.writeStartElement(QStringLiteral("group"));
            xml.writeAttribute(QStringLiteral("level"), QString::number(row.level));
            xml.writeCharacters(t.text(row, 0));
            xml.writeEndElement();
            continue;
        }
        xml.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < t.columnCount(); ++c) {
            xml.writeStartElement(QStringLiteral("cell"));
            // Each cell carries its column caption as an attribute, so the XML can be read without
            // the column list.
            xml.writeAttribute(QStringLiteral("column"), t.captions.at(c));
            xml.writeCharacters(t.text(row, c));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // Stream errors are reported with the file's error string and stop before commit.
    if (xml.hasError())
        cannotWrite(fileName, file.errorString());
    commit(file);
}

// Qt's date and time format as the spreadsheet's number format.
QByteArray numberFormat(const QString &format, const char *fallback)
{
    // An empty format gives the fallback. Otherwise Qt's month letter M becomes m, so "dd.MM.yyyy"
    // becomes "dd.mm.yyyy".
    if (format.isEmpty())
        return fallback;
    QString f = format;
    f.replace(QLatin1Char('M'), QLatin1Char('m'));
    return f.toUtf8();
}

void writeSpreadsheet(const GridTable &t, const QString &fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        cannotWrite(fileName, QStringLiteral("dosya açılamadı"));
    // Closes the workbook if the function leaves early by an exception; it is disarmed before the
    // final close.
    struct Closer
    {
        lxw_workbook *book;
        ~Closer()
        {
            if (book)
                workbook_close(book);
        }
    } closer{book};

    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sayfa1");
    lxw_format *header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bg_color(header, 0xB0CBF0);
    lxw_format *groupFormat = workbook_add_format(book);
    format_set_bold(groupFormat);

    // One number format per column for its dates and times.
    QList<lxw_format *> dateFormats;
    // The first non-group row with a date, time or date-time value in the column chooses the
    // fallback format. A column with none gets no format (nullptr).
    for (int c = 0; c < t.columnCount(); ++c) {
        dateFormats << nullptr;
        bool hasDate = false;
        const char *fallback = "dd.mm.yyyy";
        for (const GridTable::Row &row : t.rows) {
            // Group rows and rows too short to reach the column are skipped.
            if (row.group || c >= row.values.size())
                continue;
            const int type = row.values.at(c).typeId();
            if (type == QMetaType::QTime)
                fallback = "hh:mm:ss";
            else if (type == QMetaType::QDateTime)
                fallback = "dd.mm.yyyy hh:mm:ss";
            else if (type != QMetaType::QDate)
                continue;
            hasDate = true;
            break;
        }
        if (hasDate) {
            dateFormats.last() = workbook_add_format(book);
            format_set_num_format(dateFormats.last(), numberFormat(t.formats.value(c), fallback).constData());
        }
    }

    QList<int> widths;
    for (int c = 0; c < t.columnCount(); ++c) {
        // Captions go in row 0 with the header format; each column's width starts at its caption
        // length.
        worksheet_write_string(sheet, 0, lxw_col_t(c), t.captions.at(c).toUtf8().constData(), header);
        widths << int(t.captions.at(c).size());
    }

    lxw_row_t r = 1;
    for (const GridTable::Row &row : t.rows) {
        if (row.level > 0) {
            lxw_row_col_options options{};
            // Outline levels are clamped to 7, so a level 9 row is written at level 7.
            options.level = uint8_t(qMin(row.level, 7));
            worksheet_set_row_opt(sheet, r, LXW_DEF_ROW_HEIGHT, nullptr, &options);
        }
        if (row.group) {
            // A group row writes only its label, in bold, in column 0.
            worksheet_write_string(sheet, r, 0, t.text(row, 0).toUtf8().constData(), groupFormat);
            ++r;
            continue;
        }
        for (int c = 0; c < t.columnCount(); ++c) {
            const QVariant v = row.values.value(c);
            const auto col = lxw_col_t(c);
            // The width follows the longest display text in the column, including cells left blank
            // below.
            widths[c] = qMax(widths[c], int(t.text(row, c).size()));
            // Null or invalid values leave the cell empty.
            if (v.isNull() || !v.isValid())
                continue;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Double:
            case QMetaType::Float:
                // Every integer and floating type is written as a double number.
                worksheet_write_number(sheet, r, col, v.toDouble(), nullptr);
                break;
            case QMetaType::Bool:
                worksheet_write_boolean(sheet, r, col, v.toBool(), nullptr);
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                if (!d.isValid())
                    break;
                // A date alone is written at midnight with the column's date format.
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, r, col, &dt, dateFormats.value(c));
                break;
            }
            case QMetaType::QTime: {
                const QTime tm = v.toTime();
                if (!tm.isValid())
                    break;
                // A time alone is a fraction of a day.
                worksheet_write_number(sheet, r, col, tm.msecsSinceStartOfDay() / 86400000.0, dateFormats.value(c));
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime x = v.toDateTime();
                if (!x.isValid())
                    break;
                lxw_datetime dt{x.date().year(), x.date().month(),  x.date().day(),
                                x.time().hour(), x.time().minute(), x.time().second() + x.time().msec() / 1000.0};
                worksheet_write_datetime(sheet, r, col, &dt, dateFormats.value(c));
                break;
            }
            default:
                // Any other type is written as its display text.
                worksheet_write_string(sheet, r, col, t.text(row, c).toUtf8().constData(), nullptr);
            }
        }
        ++r;
    }
    for (int c = 0; c < t.columnCount(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(6, widths.at(c) + 2, 60), nullptr);

    // Disarming first means the workbook is closed exactly once, here, where its result can be
    // checked.
    closer.book = nullptr;
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        cannotWrite(fileName, QString::fromUtf8(lxw_strerror(result)));
}

} // namespace

QString extension(Kind kind)
{
    switch (kind) {
    case Kind::Spreadsheet:
        return QStringLiteral("xlsx");
    case Kind::Html:
        return QStringLiteral("html");
    case Kind::Text:
        return QStringLiteral("txt");
    case Kind::Xml:
        return QStringLiteral("xml");
    }
    // Reached only for a value outside the enum; it gives an empty text, as do filter and
    // buttonText.
    return {};
}

QString filter(Kind kind)
{
    switch (kind) {
    case Kind::Spreadsheet:
        return QStringLiteral("Excel Sayfası (*.xlsx)");
    case Kind::Html:
        return QStringLiteral("Web Sayfası (*.htm *.html)");
    case Kind::Text:
        return QStringLiteral("Metin Belgesi (*.txt)");
    case Kind::Xml:
        return QStringLiteral("XML Verisi (*.xml)");
    }
    return {};
}

QString buttonText(Kind kind)
{
    switch (kind) {
    case Kind::Spreadsheet:
        return QStringLiteral("Excel'e Aktar");
    case Kind::Html:
        return QStringLiteral("HTML'e Aktar");
    case Kind::Text:
        return QStringLiteral("Text'e Aktar");
    case Kind::Xml:
        return QStringLiteral("XML'e Aktar");
    }
    return {};
}

QString withExtension(const QString &fileName, Kind kind)
{
    const QFileInfo info(fileName);
    const QString ext = extension(kind);
    // A matching suffix of any case is kept, so "Rapor.XLSX" stays as it is; Html also accepts
    // "htm". Any other name gets the extension added, so "rapor.txt" exported as a spreadsheet
    // becomes "rapor.txt.xlsx".
    if (info.suffix().compare(ext, Qt::CaseInsensitive) == 0)
        return fileName;
    if (kind == Kind::Html && info.suffix().compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QLatin1Char('.') + ext;
}

void write(const GridTable &table, Kind kind, const QString &fileName)
{
    switch (kind) {
    case Kind::Spreadsheet:
        writeSpreadsheet(table, fileName);
        break;
    case Kind::Html:
        writeHtml(table, fileName);
        break;
    case Kind::Text:
        writeText(table, fileName);
        break;
    case Kind::Xml:
        writeXml(table, fileName);
        break;
    }
}

void write(const QAbstractItemView *view, Kind kind, const QString &fileName)
{
    write(GridTable::fromView(view), kind, fileName);
}

QString exportWithDialog(QAbstractItemView *view, Kind kind, const QString &folder)
{
    // With no model or no rows, no dialog opens and the result is empty.
    if (!view->model() || view->model()->rowCount() == 0)
        return {};
    QString name = FileDialogs::saveFileName(view->window(), buttonText(kind), folder, filter(kind));
    // An empty name is a cancelled dialog, and nothing is written.
    if (name.isEmpty())
        return {};
    name = withExtension(name, kind);
    // Write failures propagate as ExportError to the caller; the name is returned only after a
    // successful write.
    write(view, kind, name);
    return name;
}

} // namespace GridExport
