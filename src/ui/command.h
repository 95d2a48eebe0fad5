#pragma once

#include <functional>

class QAction;
class QAbstractButton;
class QWidget;

// The general error handler. Every command of a window runs inside this one guard: a
// database failure (DbError) or a settings value that is not a number ends the
// command, its text is shown in the error box and the program goes on. No exception
// leaves a command for Qt's event loop.
namespace Command {

// Runs `command`; returns false when it failed (the error has been shown).
bool run(QWidget *parent, const std::function<void()> &command);

// Wires a menu item, toolbar button or push button to a guarded command.
void connect(QAction *action, QWidget *parent, std::function<void()> command);
void connect(QAbstractButton *button, QWidget *parent, std::function<void()> command);

} // namespace Command
