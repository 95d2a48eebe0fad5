/*
 * Writes a RaporTablosu to a file whose kind comes from the name's extension. xlsx goes through
 * libxlsxwriter with typed cells, number formats and an outline level for each group depth. pdf
 * goes through the grid print renderer, csv is written by hand with ';' separators, and html goes
 * through GridExport. Each failure here is raised as GridExport::ExportError with the file's name
 * and a reason. satirlar gives the data rows as tab-joined lines.
 */
#include "raporyazici.h"

#include "gridexport.h"
#include "gridprint.h"
#include "gridtable.h"
#include "raportablosu.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextStream>

#include <xlsxwriter.h>

#include <memory>

namespace RaporYazici {

namespace {

// Marked noreturn so callers can write a failure check with no else.
[[noreturn]] void yazilamadi(const QString &dosyaAdi, const QString &neden)
{
    throw GridExport::ExportError(QStringLiteral("%1 yazılamadı: %2").arg(dosyaAdi, neden).toStdString());
}

// Number formats of one workbook, made once each.
class Bicimler
{
public:
    explicit Bicimler(lxw_workbook *kitap)
        : m_kitap(kitap)
    {}

    // The key joins the number format, boldness and alignment, e.g. "#,##0.00|1r" for a bold
    // right-aligned sum, so each combination makes one workbook format however many cells use it.
    lxw_format *al(const QString &sayiBicimi, bool kalin, bool sagaDayali = false)
    {
        const QString anahtar
            = sayiBicimi + QLatin1Char('|') + QChar(kalin ? '1' : '0') + QChar(sagaDayali ? 'r' : 'l');
        auto it = m_bicimler.constFind(anahtar);
        if (it != m_bicimler.constEnd())
            return it.value();
        lxw_format *f = workbook_add_format(m_kitap);
        // An empty number format leaves the cell in the general format.
        if (!sayiBicimi.isEmpty())
            format_set_num_format(f, sayiBicimi.toUtf8().constData());
        if (kalin)
            format_set_bold(f);
        if (sagaDayali)
            format_set_align(f, LXW_ALIGN_RIGHT);
        m_bicimler.insert(anahtar, f);
        return f;
    }

private:
    lxw_workbook *m_kitap;
    QHash<QString, lxw_format *> m_bicimler;
};

void hucreYaz(lxw_worksheet *sayfa, lxw_row_t r, lxw_col_t c, const RaporHucresi &h, lxw_format *bicim)
{
    // The value's type picks how the cell is written: a date as a date serial with no time, a
    // whole or decimal number as a number, anything else as its shown text.
    switch (h.deger.typeId()) {
    case QMetaType::QDate: {
        const QDate d = h.deger.toDate();
        lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
        worksheet_write_datetime(sayfa, r, c, &dt, bicim);
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        worksheet_write_number(sayfa, r, c, h.deger.toDouble(), bicim);
        return;
    default:
        // An empty text with a format still gets a blank cell, so its bold or alignment shows;
        // with no format, nothing is written.
        if (!h.metin.isEmpty())
            worksheet_write_string(sayfa, r, c, h.metin.toUtf8().constData(), bicim);
        else if (bicim)
            worksheet_write_blank(sayfa, r, c, bicim);
    }
}

void xlsxYaz(const RaporTablosu &t, const QString &dosyaAdi)
{
    // Closed also when a step throws; the file is written when it closes.
    std::unique_ptr<lxw_workbook, lxw_error (*)(lxw_workbook *)> kapanacak(
        workbook_new(QFile::encodeName(dosyaAdi).constData()), &workbook_close);
    lxw_workbook *kitap = kapanacak.get();
    if (!kitap)
        yazilamadi(dosyaAdi, QStringLiteral("dosya açılamadı"));

    lxw_doc_properties ozellikler{};
    // The title also goes into the sheet's first row.
    QByteArray baslik = t.baslik.toUtf8();
    ozellikler.title = baslik.data();
    workbook_set_properties(kitap, &ozellikler);
    lxw_worksheet *sayfa = workbook_add_worksheet(kitap, "Rapor");
    Bicimler bicimler(kitap);
    lxw_format *baslikBicimi = workbook_add_format(kitap);
    format_set_bold(baslikBicimi);
    format_set_font_size(baslikBicimi, 13);
    lxw_format *sutunBasligi = workbook_add_format(kitap);
    format_set_bold(sutunBasligi);
    format_set_bg_color(sutunBasligi, 0xB0CBF0);
    lxw_format *sutunBasligiSag = workbook_add_format(kitap);
    format_set_bold(sutunBasligiSag);
    format_set_bg_color(sutunBasligiSag, 0xB0CBF0);
    format_set_align(sutunBasligiSag, LXW_ALIGN_RIGHT);
    lxw_format *grupBicimi = workbook_add_format(kitap);
    format_set_bold(grupBicimi);
    format_set_bg_color(grupBicimi, 0xD9EAF7);

    // Rows in order: the title, the caption when there is one, a blank row, the column headings,
    // then the report's rows.
    lxw_row_t r = 0;
    worksheet_write_string(sayfa, r++, 0, baslik.constData(), baslikBicimi);
    if (!t.altBaslik().isEmpty())
        worksheet_write_string(sayfa, r++, 0, t.altBaslik().toUtf8().constData(), nullptr);
    ++r;

    const QVector<int> gorunen = t.gorunenSutunlar();
    QVector<int> genislik;
    for (int i = 0; i < gorunen.size(); ++i) {
        const RaporSutunu &s = t.sutunlar[gorunen[i]];
        worksheet_write_string(sayfa, r, lxw_col_t(i), s.baslik.toUtf8().constData(),
                               s.sagaDayali ? sutunBasligiSag : sutunBasligi);
        // A column's width starts from its heading's length and grows with each cell's text.
        genislik << int(s.baslik.size());
    }
    ++r;
    // The rows stay expanded; the outline lets a reader fold the groups.
    for (const RaporSatiri &s : t.satirlar) {
        if (s.duzey > 0) {
            lxw_row_col_options secenek{};
            // Outline levels stop at 7, the deepest the spreadsheet format allows.
            secenek.level = uint8_t(qMin(s.duzey, 7));
            worksheet_set_row_opt(sayfa, r, LXW_DEF_ROW_HEIGHT, nullptr, &secenek);
        }
        if (s.tur == RaporSatiri::Grup) {
            worksheet_write_string(sayfa, r, 0, s.grupBasligi.toUtf8().constData(), grupBicimi);
        } else {
            // Group footers and the footer row are written bold.
            const bool kalin = s.tur != RaporSatiri::Veri;
            for (int i = 0; i < gorunen.size(); ++i) {
                // value() gives an empty cell where a row has fewer cells than there are columns.
                const RaporHucresi &h = s.hucreler.value(gorunen[i]);
                hucreYaz(sayfa, r, lxw_col_t(i), h,
                         bicimler.al(h.sayiBicimi, kalin, t.sutunlar[gorunen[i]].sagaDayali));
                genislik[i] = qMax(genislik[i], int(h.metin.size()));
            }
        }
        ++r;
    }
    for (int i = 0; i < gorunen.size(); ++i)
        worksheet_set_column(sayfa, lxw_col_t(i), lxw_col_t(i), qBound(8, genislik[i] + 2, 60), nullptr);

    // release() hands the workbook to this close so its error can be told; the deleter then has
    // nothing left to close.
    const lxw_error sonuc = workbook_close(kapanacak.release());
    if (sonuc != LXW_NO_ERROR)
        yazilamadi(dosyaAdi, QString::fromUtf8(lxw_strerror(sonuc)));
}

void pdfYaz(const RaporTablosu &t, const QString &dosyaAdi)
{
    {
        // Opened first, so that an unwritable name is told as such.
        QFile deneme(dosyaAdi);
        if (!deneme.open(QIODevice::WriteOnly))
            yazilamadi(dosyaAdi, deneme.errorString());
    }
    QPdfWriter pdf(dosyaAdi);
    pdf.setTitle(t.baslik);
    pdf.setCreator(QStringLiteral("Zentravo Sorvani Takip"));
    pdf.setResolution(300);
    // A zero from render is taken to mean no page was drawn.
    if (GridPrint::render(t.gridTable(), t.baslik, &pdf, t.altBaslik()) == 0)
        yazilamadi(dosyaAdi, QStringLiteral("sayfa çizilemedi"));
}

// Fields are separated by ";" as Turkish spreadsheets expect where the decimal mark is
// a comma.
QString csvAlani(const QString &metin)
{
    // A field is quoted only when it holds the separator, a quote or a line break. Quotes inside
    // it are doubled, so a"b becomes "a""b".
    if (!metin.contains(QLatin1Char(';')) && !metin.contains(QLatin1Char('"')) && !metin.contains(QLatin1Char('\n'))
        && !metin.contains(QLatin1Char('\r')))
        return metin;
    QString s = metin;
    return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The rows read, the grouping columns first, then the sums: a group's under it with
// the group's values and "Toplam" before them, the footer row last.
void csvYaz(const RaporTablosu &t, const QString &dosyaAdi)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any older file as it was.
    QSaveFile dosya(dosyaAdi);
    if (!dosya.open(QIODevice::WriteOnly))
        yazilamadi(dosyaAdi, dosya.errorString());
    // The mark lets a spreadsheet read the Turkish letters as UTF-8.
    dosya.write("\xEF\xBB\xBF");
    QTextStream out(&dosya);
    auto satir = [&out](const QStringList &alanlar) {
        QStringList s;
        for (const QString &a : alanlar)
            s << csvAlani(a);
        out << s.join(QLatin1Char(';')) << "\r\n";
    };
    QStringList alanlar;
    // The header lists every column, the grouping ones included, unlike the grid.
    for (const RaporSutunu &s : t.sutunlar)
        alanlar << s.baslik;
    satir(alanlar);
    QStringList gruplar; // the grouping values of the last row read
    for (const RaporSatiri &s : t.satirlar) {
        // Headings are skipped; their values are repeated on the rows instead.
        if (s.tur == RaporSatiri::Grup)
            continue;
        alanlar.clear();
        for (const RaporHucresi &h : s.hucreler)
            alanlar << h.csvMetni();
        if (s.tur == RaporSatiri::Veri) {
            // Keeps the grouping values of the latest data row for a following group footer to
            // borrow.
            gruplar = alanlar.mid(0, t.grupSutunlari);
        } else if (s.tur == RaporSatiri::GrupAltligi) {
            // Under a group of depth d: the values of its d grouping columns.
            for (int c = 0; c < t.grupSutunlari; ++c)
                alanlar[c] = c < s.duzey ? gruplar.value(c) : QString();
            // For example, with 2 grouping columns, a footer at depth 1 gets the last row's first
            // group value, an empty second one, and "Toplam" in column 2 if that cell was empty.
            if (t.grupSutunlari < alanlar.size() && alanlar[t.grupSutunlari].isEmpty())
                alanlar[t.grupSutunlari] = QStringLiteral("Toplam");
        }
        // The footer row passes through as its cells are.
        satir(alanlar);
    }
    out.flush();
    // commit() also fails when an earlier write failed, so such an error is told here.
    if (!dosya.commit())
        yazilamadi(dosyaAdi, dosya.errorString());
}

void htmlYaz(const RaporTablosu &t, const QString &dosyaAdi)
{
    GridTable tablo = t.gridTable();
    // The title and the caption go into the GridTable's title on two lines.
    tablo.title = t.altBaslik().isEmpty() ? t.baslik : t.baslik + QLatin1Char('\n') + t.altBaslik();
    GridExport::write(tablo, GridExport::Kind::Html, dosyaAdi);
}

} // namespace

std::optional<Tur> turu(const QString &dosyaAdi)
{
    // Case is ignored, so "Rapor.XLSX" counts as xlsx.
    const QString uzanti = QFileInfo(dosyaAdi).suffix().toLower();
    if (uzanti == QLatin1String("xlsx"))
        return Tur::Xlsx;
    if (uzanti == QLatin1String("pdf"))
        return Tur::Pdf;
    if (uzanti == QLatin1String("csv"))
        return Tur::Csv;
    if (uzanti == QLatin1String("html") || uzanti == QLatin1String("htm"))
        return Tur::Html;
    return std::nullopt;
}

QString filtre()
{
    return QStringList{GridExport::filter(GridExport::Kind::Spreadsheet), QStringLiteral("PDF Belgesi (*.pdf)"),
                       QStringLiteral("CSV Dosyası (*.csv)"), GridExport::filter(GridExport::Kind::Html)}
        .join(QStringLiteral(";;"));
}

QString uzantili(const QString &dosyaAdi)
{
    // Only a name with no known extension is changed; for example, "rapor.txt" becomes
    // "rapor.txt.xlsx".
    return turu(dosyaAdi) ? dosyaAdi : dosyaAdi + QStringLiteral(".xlsx");
}

void yaz(const RaporTablosu &tablo, const QString &dosyaAdi)
{
    const std::optional<Tur> tur = turu(dosyaAdi);
    // An unknown extension is refused before any file is touched.
    if (!tur)
        yazilamadi(dosyaAdi, QStringLiteral("uzantı .xlsx, .pdf, .csv ya da .html olmalı"));
    switch (*tur) {
    case Tur::Xlsx:
        xlsxYaz(tablo, dosyaAdi);
        break;
    case Tur::Pdf:
        pdfYaz(tablo, dosyaAdi);
        break;
    case Tur::Csv:
        csvYaz(tablo, dosyaAdi);
        break;
    case Tur::Html:
        htmlYaz(tablo, dosyaAdi);
        break;
    }
}

// Gives only data rows, with every column including the grouping ones. Tabs and newlines in a cell
// become spaces, so each row stays one tab-separated line.
QStringList satirlar(const RaporTablosu &tablo)
{
    QStringList out;
    for (const RaporSatiri &s : tablo.satirlar) {
        if (s.tur != RaporSatiri::Veri)
            continue;
        QStringList hucreler;
        for (const RaporHucresi &h : s.hucreler)
            hucreler << QString(h.metin)
                            .replace(QLatin1Char('\t'), QLatin1Char(' '))
                            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        out << hucreler.join(QLatin1Char('\t'));
    }
    return out;
}

} // namespace RaporYazici
