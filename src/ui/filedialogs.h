#pragma once

#include <QString>

class QWidget;

// The save and open dialogs of the programs. Tests queue the file name that the next
// dialog returns (an empty name is a cancelled dialog); where no screen exists and
// nothing is queued the dialog counts as cancelled.
namespace FileDialogs {

// `filter` in Qt's form, e.g. "Excel Sayfası (*.xlsx)". The chosen name, or empty.
QString saveFileName(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter);
QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);

void queueAnswer(const QString &fileName);

} // namespace FileDialogs
