/*
 * Shows Qt's save and open dialogs unless a queued answer is waiting. Queued names come out in the
 * order they were queued. On the offscreen platform, an unqueued dialog gives an empty name and a
 * warning, and no dialog opens.
 */
#include "filedialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QQueue>

namespace FileDialogs {

namespace {

QQueue<QString> &queue()
{
    static QQueue<QString> q;
    return q;
}

// True means `name` holds the answer and no dialog opens. The queue is one function-local static
// shared by both dialog kinds.
bool answered(QString *name)
{
    if (!queue().isEmpty()) {
        *name = queue().dequeue();
        return true;
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qWarning("unanswered file dialog");
        name->clear();
        return true;
    }
    return false;
}

} // namespace

QString saveFileName(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter)
{
    QString name;
    if (answered(&name))
        return name;
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    QString name;
    if (answered(&name))
        return name;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

void queueAnswer(const QString &fileName)
{
    queue().enqueue(fileName);
}

} // namespace FileDialogs
