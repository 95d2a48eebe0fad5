/*
 * Stores each command's definition once under its number and hands out actions that follow it:
 * tanimla records a definition, action builds one place's action from it and remembers the pair,
 * and guncelle walks every remembered action to set its state. A command must be defined before
 * any action of it is asked for.
 */
#include "komutlar.h"

#include "command.h"

#include <QAction>
#include <QWidget>

const QString Komutlar::kHazirDegil = QStringLiteral("Henüz hazır değil");

Komutlar::Komutlar(QWidget *sahip)
    : m_sahip(sahip)
{}

void Komutlar::tanimla(No no, Komut komut)
{
    Q_ASSERT(!m_komutlar.count(no));
    m_komutlar[no] = std::move(komut);
}

QAction *Komutlar::action(No no, const QString &caption)
{
    Q_ASSERT(m_komutlar.count(no));
    const Komut &k = m_komutlar.at(no);
    auto *action = new QAction(k.ikon, caption, m_sahip);
    if (!k.kisayol.isEmpty())
        action->setShortcut(k.kisayol);
    if (k.calistir)
        Command::connect(action, m_sahip, k.calistir);
    // Recorded so that guncelle can reach every place's action of this command.
    m_actions.append(std::make_pair(no, action));
    return action;
}

void Komutlar::guncelle(bool bagli)
{
    for (const auto &[no, action] : std::as_const(m_actions)) {
        const Komut &k = m_komutlar.at(no);
        // An empty readiness test counts as ready, so only a given test can disable the command.
        const bool hazir = !k.hazir || k.hazir();
        bool usable = false;
        switch (k.kosul) {
        case Kosul::Daima:
            usable = true;
            break;
        case Kosul::Bagliyken:
            usable = bagli && hazir;
            break;
        case Kosul::Hicbir:
            usable = false;
            break;
        }
        action->setEnabled(usable);
        action->setToolTip(hazir ? QString() : kHazirDegil);
    }
}
