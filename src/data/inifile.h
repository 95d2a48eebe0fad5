#pragma once

#include <QString>
#include <QStringList>

// The settings file as the programs have always read it: sections in brackets,
// key=value lines, section and key names compared without regard to case, the value
// the text to the end of the line, a missing key giving its default. Blanks around a
// key and its value are no part of them ("server = host" names "host"), as hand-edited
// files have them. Lines that are neither are ignored. Writing a key keeps every other
// line as it stands.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    bool exists() const;

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // The reader's integer: the default when the key is missing or not a whole number.
    int intValue(const QString &section, const QString &key, int defaultValue) const;
    // The reader's yes/no: an integer, not zero meaning yes.
    bool boolValue(const QString &section, const QString &key, bool defaultValue) const;

    void setValue(const QString &section, const QString &key, const QString &value);
    // Writes the lines back; false when the file cannot be written.
    bool save() const;

private:
    struct Position
    {
        int sectionLine = -1; // line of the section header, -1 when absent
        int keyLine = -1;     // line of the key inside that section, -1 when absent
        int lastLine = -1;    // last key line of the section
    };
    Position find(const QString &section, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    bool m_crlf = false;
};

// Text to integer as the settings conversions read it: optional sign, decimal digits,
// surrounding blanks allowed. nullopt-like: ok is false for anything else.
int settingsToInt(const QString &text, bool *ok);
