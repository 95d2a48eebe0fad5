#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

// Every message box of the programs goes through here, so that each looks as users
// know it (questions: Yes/No with an exclamation icon; warnings: OK, caption "UYARI";
// errors: the error box) and so that tests can answer them: a queued answer is taken
// instead of showing the box. Where no screen exists (the offscreen platform) and
// nothing is queued, the box is not shown and the default answer is given.
namespace Messages {

extern const QString kUyari; // "UYARI"

// `details`, where given, is a long text the box shows on request, scrolled (a list
// of persons that would not fit on the screen).

// Yes/No with an exclamation icon; true for Yes.
bool question(QWidget *parent, const QString &text, const QString &caption = kUyari, const QString &details = {});
void warning(QWidget *parent, const QString &text, const QString &caption = kUyari);
void error(QWidget *parent, const QString &text, const QString &details = {});
// A plain OK box with its own caption, for a run that has ended well.
void information(QWidget *parent, const QString &text, const QString &caption, const QString &details = {});

// Seams for tests.
void queueAnswer(QMessageBox::StandardButton answer);
int queuedAnswers();
// Texts of the boxes shown or answered since the last call, oldest first; details
// follow their text after an empty line.
QStringList takeShown();

} // namespace Messages
