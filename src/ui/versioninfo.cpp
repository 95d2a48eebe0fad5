#include "versioninfo.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <algorithm>

// The block is plain text between two markers:
//
//   <start marker>\n
//   \VarFileInfo\Translation=041F04E6\n
//   \StringFileInfo\041f04e6\FileVersion=5.2.0.10\n
//   ...
//   <end marker>
//
// It is found by scanning the file for the start marker, so it is read from any
// program file however the linker laid it out. This reader spells the markers
// backwards and turns them round at run time: a program that holds the reader but
// no block of its own must not look as if it had one.

namespace {

QByteArray marker(const char *reversed)
{
    QByteArray m(reversed);
    std::reverse(m.begin(), m.end());
    return m;
}

constexpr qsizetype kMaxBlock = 64 * 1024;

// Entry path to value, for the first well-formed block of the file; empty when none.
QHash<QString, QByteArray> readBlock(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    const uchar *mapped = file.map(0, file.size());
    QByteArray whole;
    QByteArrayView data;
    if (mapped) {
        data = QByteArrayView(reinterpret_cast<const char *>(mapped), file.size());
    } else {
        whole = file.readAll();
        data = whole;
    }
    const QByteArray start = marker("\n\x01OFNINOISREV-INAVROS\x01");
    const QByteArray end = marker("\x01"
                                  "DNEOFNINOISREV-INAVROS\x01");

    for (qsizetype from = 0;;) {
        const qsizetype at = data.indexOf(start, from);
        if (at < 0)
            return {};
        from = at + 1;
        const qsizetype body = at + start.size();
        const QByteArrayView window = data.sliced(body, qMin(kMaxBlock, data.size() - body));
        const qsizetype stop = window.indexOf(end);
        if (stop < 0)
            continue;
        QHash<QString, QByteArray> entries;
        bool wellFormed = true;
        const QByteArrayView text = window.first(stop);
        for (const QByteArrayView line : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
            if (line.isEmpty())
                continue;
            const qsizetype eq = line.indexOf('=');
            if (eq <= 0 || !line.startsWith('\\')) {
                wellFormed = false;
                break;
            }
            entries.insert(QString::fromUtf8(line.first(eq)), line.sliced(eq + 1).toByteArray());
        }
        if (wellFormed)
            return entries;
    }
}

// "041F04E6" → the four bytes of a translation: language and code page, each a
// little-endian word, as the version resource stores them.
QByteArray translationBytes(const QByteArray &hex)
{
    QByteArray out;
    if (hex.size() < 8 || hex.size() % 8 != 0)
        return out;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
        bool ok = false;
        const uint word = hex.mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            return {};
        out.append(char(word & 0xff)).append(char(word >> 8));
    }
    return out;
}

} // namespace

QString VersiyonBilgisi(const QString &filePath, const QString &entry)
{
    const QHash<QString, QByteArray> block = readBlock(filePath);
    if (block.isEmpty())
        return {};
    const QByteArray translation = translationBytes(block.value(QStringLiteral("\\VarFileInfo\\Translation")));
    if (translation.size() < 4)
        return {};
    const auto *b = reinterpret_cast<const uchar *>(translation.constData());
    const uint language = b[0] | (b[1] << 8);
    const uint codePage = b[2] | (b[3] << 8);
    const QString path = QStringLiteral("\\StringFileInfo\\%1%2\\")
                             .arg(language, 4, 16, QLatin1Char('0'))
                             .arg(codePage, 4, 16, QLatin1Char('0'))
                         + entry;
    return QString::fromUtf8(block.value(path));
}

QString programDosyasi()
{
    return QCoreApplication::applicationFilePath();
}
