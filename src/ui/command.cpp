/*
 * Runs every window command inside one guard. run calls the command, and any DbError,
 * SettingsError or other std::exception becomes an error box over `parent` and a false result. The
 * connect overloads make a trigger or a click go through run.
 */
#include "command.h"

#include "ayarlar.h"
#include "dberror.h"
#include "messages.h"

#include <QAbstractButton>
#include <QAction>

namespace Command {

bool run(QWidget *parent, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const DbError &e) {
        Messages::error(parent, e.text());
    } catch (const SettingsError &e) {
        Messages::error(parent, e.message());
    } catch (const std::exception &e) {
        Messages::error(parent, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void connect(QAction *action, QWidget *parent, std::function<void()> command)
{
    // `parent` is the connection's context object, so the connection ends when the window is
    // destroyed; the command is moved into the lambda once.
    QObject::connect(action, &QAction::triggered, parent,
                     [parent, command = std::move(command)] { run(parent, command); });
}

void connect(QAbstractButton *button, QWidget *parent, std::function<void()> command)
{
    QObject::connect(button, &QAbstractButton::clicked, parent,
                     [parent, command = std::move(command)] { run(parent, command); });
}

} // namespace Command
