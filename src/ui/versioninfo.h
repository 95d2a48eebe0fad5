#pragma once

#include <QString>

// Version information of a program file. Each program carries one block of it (see
// versionblock/): the translations it holds ("\VarFileInfo\Translation", pairs of a
// language and a code page word) and, per translation, its texts under
// "\StringFileInfo\<language><code page>\<entry>" (eight lower-case hex digits).
//
// The entry's text in the file's first translation, or the empty text when the file
// cannot be read, has no version information, no translation or no such entry.
QString VersiyonBilgisi(const QString &filePath, const QString &entry);

// The file of the running program.
QString programDosyasi();
