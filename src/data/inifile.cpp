/*
 * Reads the whole file into lines once, answers lookups by scanning those lines, and edits them in
 * memory until save() writes them back. find() is the one scan behind every lookup and setValue:
 * it locates the first section of the given name and the first matching key in it. The line ending
 * is detected on load and reused on save.
 */
#include "inifile.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Example: "  [ Main ] x" gives the name "Main"; an opening bracket with no closing one is not a
// header.
bool isSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// A key needs text before the first '=' that does not start with ';', so "=x" and ";a=b" are not
// keys. value may be null when only the key is wanted.
bool isKey(const QString &line, QString *key, QString *value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString k = line.left(eq).trimmed();
    if (k.isEmpty() || k.startsWith(QLatin1Char(';')))
        return false;
    *key = k;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

// Base 10 only; when conversion fails, the result is 0 and ok is false.
int settingsToInt(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    bool converted = false;
    const int value = t.toInt(&converted, 10);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

// Example: "a\r\nb\r\n" splits into "a\r", "b\r" and ""; the '\r' is chopped and the empty last
// piece dropped, so save() writes the same text back. An unreadable file leaves no lines and LF
// endings.
IniFile::IniFile(const QString &path)
    : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    m_crlf = text.contains(QLatin1String("\r\n"));
    m_lines = text.split(QLatin1Char('\n'));
    for (QString &line : m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

// keyLine is the first matching key; lastLine is the section's last key line, or its header when
// the section has no keys.
IniFile::Position IniFile::find(const QString &section, const QString &key) const
{
    Position pos;
    bool inSection = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isSection(m_lines[i], &name)) {
            if (inSection)
                break; // a repeated section later in the file is not read
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                pos.sectionLine = i;
                pos.lastLine = i;
            }
            continue;
        }
        QString k;
        if (inSection && isKey(m_lines[i], &k, nullptr)) {
            pos.lastLine = i;
            if (pos.keyLine < 0 && k.compare(key, Qt::CaseInsensitive) == 0)
                pos.keyLine = i;
        }
    }
    return pos;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key).keyLine >= 0;
}

// A key present with nothing after '=' gives "", not the default.
QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Position pos = find(section, key);
    if (pos.keyLine < 0)
        return defaultValue;
    QString k, v;
    isKey(m_lines[pos.keyLine], &k, &v);
    return v;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int v = settingsToInt(value(section, key), &ok);
    return ok ? v : defaultValue;
}

// Example: "2" is yes and "0" is no; "yes" is not a number and gives the default.
bool IniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    return intValue(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const Position pos = find(section, key);
    const QString line = key + QLatin1Char('=') + value;
    if (pos.keyLine >= 0) {
        m_lines[pos.keyLine] = line;
    } else if (pos.sectionLine >= 0) {
        // The line goes in after the section's last key, so blank or comment lines that follow
        // that key stay below it.
        m_lines.insert(pos.lastLine + 1, line);
    } else {
        // A new section gets one blank line before it, unless the file is empty or already ends in
        // a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
    }
}

// QSaveFile replaces the file only when commit() succeeds; on failure the old file stays.
bool IniFile::save() const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QByteArray out;
    for (const QString &line : m_lines)
        out += (line + eol).toUtf8();
    file.write(out);
    return file.commit();
}
