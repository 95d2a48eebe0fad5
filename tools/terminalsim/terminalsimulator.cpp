/*
 * Keeps simulated terminals keyed by port and turns typed command lines into calls on them. A port
 * must first pass addTerminal, and only then can commands naming it find a terminal. Each
 * terminal's activity is passed on through output, prefixed with its port. command splits a line
 * into words, checks the verb and word count against a usage table, resolves the port through
 * terminal(), then dispatches on the verb.
 */
#include "terminalsimulator.h"

#include <QRegularExpression>

bool TerminalSimulator::addTerminal(quint16 port, const QByteArray &key, QString *error)
{
    // A repeated port is refused before any listener is made, so the terminal already on that port
    // is kept.
    if (m_terminals.count(port)) {
        *error = QStringLiteral("port %1 is named twice").arg(port);
        return false;
    }
    auto terminal = std::make_unique<SimulatedTerminal>(port);
    terminal->setKey(key);
    // The terminal is stored only once it listens; on failure the unique_ptr destroys it here.
    if (!terminal->start()) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(terminal->errorString());
        return false;
    }
    connect(terminal.get(), &SimulatedTerminal::activity, this,
            [this](quint16 p, const QString &what) { Q_EMIT output(QStringLiteral("%1 %2").arg(p).arg(what)); });
    m_terminals.emplace(port, std::move(terminal));
    return true;
}

QString TerminalSimulator::command(const QString &line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    static const std::map<QString, QString> forms = {
        {QStringLiteral("swipe"), QStringLiteral("swipe PORT ENROLL")},
        {QStringLiteral("down"), QStringLiteral("down PORT")},
        {QStringLiteral("up"), QStringLiteral("up PORT")},
        {QStringLiteral("screenflag"), QStringLiteral("screenflag PORT 0|1")},
        {QStringLiteral("jam"), QStringLiteral("jam PORT 0|1")},
        {QStringLiteral("pending"), QStringLiteral("pending PORT")},
        {QStringLiteral("quit"), QStringLiteral("quit")},
    };
    const QString &verb = words.first();
    const auto form = forms.find(verb);
    if (form == forms.end())
        return QStringLiteral("unknown command \"%1\" (swipe, down, up, screenflag, jam, pending, quit)").arg(verb);
    // The expected word count comes from the spaces in the usage text: "swipe PORT ENROLL" has two
    // spaces, so exactly three words are needed, and "quit" needs one.
    if (words.size() != form->second.count(u' ') + 1)
        return QStringLiteral("usage: %1").arg(form->second);
    // quit is handled before the port lookup because it takes no PORT word.
    if (verb == u"quit") {
        Q_EMIT quitRequested();
        return {};
    }

    QString error;
    SimulatedTerminal *t = terminal(words[1], &error);
    if (!t)
        return error;
    if (verb == u"swipe") {
        // A refused swipe is explained by the backlog when passes are pending, and otherwise by
        // the missing host link.
        if (!t->swipe(words[2]))
            return t->pending() ? QStringLiteral("%1 holds %2 unacknowledged passes; the card is refused")
                                      .arg(words[1])
                                      .arg(t->pending())
                                : QStringLiteral("%1 has no host linked; the pass is lost").arg(words[1]);
    } else if (verb == u"pending") {
        Q_EMIT output(QStringLiteral("%1 pending %2").arg(t->port()).arg(t->pending()));
    } else if (verb == u"down" || verb == u"up") {
        if (!t->setDown(verb == u"down"))
            return QStringLiteral("cannot listen on 127.0.0.1:%1 again: %2").arg(words[1], t->errorString());
    } else {
        // This branch serves both screenflag and jam. jam treats any nonzero number as jammed, so
        // "jam 5001 2" jams the door, while screenflag passes the number on unchanged.
        bool ok = false;
        const int flag = words[2].toInt(&ok);
        if (!ok)
            return QStringLiteral("%1 \"%2\" is not a number")
                .arg(verb == u"jam" ? QStringLiteral("jam") : QStringLiteral("screen flag"), words[2]);
        if (verb == u"jam")
            t->setDoorJammed(flag != 0);
        else
            t->setScreenFlag(flag);
    }
    return {};
}

SimulatedTerminal *TerminalSimulator::terminal(const QString &port, QString *error) const
{
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // The range is checked before narrowing to quint16, so "70000" reports no terminal instead of
    // wrapping to 4464 and reaching another one.
    const auto it = ok && number <= 65535 ? m_terminals.find(quint16(number)) : m_terminals.end();
    if (it == m_terminals.end()) {
        *error = QStringLiteral("no terminal on port %1").arg(port);
        return nullptr;
    }
    return it->second.get();
}
