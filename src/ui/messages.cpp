/*
 * Sends every box through ask(). ask() first records the box's text, then takes a queued test
 * answer if there is one, returns the default answer on the offscreen platform, and otherwise
 * shows a modal QMessageBox. The queue and the record are function-local statics, shared by all
 * calls until they are consumed.
 */
#include "messages.h"

#include <QGuiApplication>
#include <QQueue>

namespace Messages {

const QString kUyari = QStringLiteral("UYARI");

namespace {

QQueue<QMessageBox::StandardButton> &queue()
{
    static QQueue<QMessageBox::StandardButton> q;
    return q;
}

QStringList &shown()
{
    static QStringList s;
    return s;
}

QMessageBox::StandardButton ask(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton fallback,
                                const QString &details = {})
{
    // The text is recorded before any answer is chosen, so takeShown also lists boxes that were
    // answered from the queue or on the offscreen platform.
    shown().append(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
    // Queued answers are taken oldest first.
    if (!queue().isEmpty())
        return queue().dequeue();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qWarning("unanswered message box: %s", qPrintable(text));
        return fallback;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    // The fallback is also the default button, so pressing Enter gives the answer the offscreen
    // platform would.
    box.setDefaultButton(fallback);
    box.setDetailedText(details);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

bool question(QWidget *parent, const QString &text, const QString &caption, const QString &details)
{
    // The default is No, and any result other than Yes counts as false.
    return ask(parent, QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
               details)
           == QMessageBox::Yes;
}

void warning(QWidget *parent, const QString &text, const QString &caption)
{
    ask(parent, QMessageBox::Warning, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

void error(QWidget *parent, const QString &text, const QString &details)
{
    ask(parent, QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok, QMessageBox::Ok,
        details);
}

void information(QWidget *parent, const QString &text, const QString &caption, const QString &details)
{
    ask(parent, QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QMessageBox::Ok, details);
}

void queueAnswer(QMessageBox::StandardButton answer)
{
    queue().enqueue(answer);
}

int queuedAnswers()
{
    return int(queue().size());
}

QStringList takeShown()
{
    // The record is returned and left empty in one step.
    return std::exchange(shown(), {});
}

} // namespace Messages
