#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>

#include <functional>
#include <map>

class QAction;
class QWidget;

// The main window's commands, each defined once: its picture, its shortcut, what it runs
// and when it can run. The menu, the toolbar, the navigation bar and the context menus
// are views of them: each place makes its own action for a command, with the caption
// that place gives it, and every action of a command follows the command's state.
class Komutlar
{
public:
    enum class No {
        Personel,         // personnel window
        Ayarlar,          // groups and plans
        Kapilar,          // the door window of the terminal family
        Araclar,          // tools
        LimitAsimRaporu,  // report kind 2
        GenelKesinti,     // report kind 1
        AyrintiliKesinti, // report kind 0
        PersonelListesi,  // report kind 10
        Cikis,            // the toolbar's exit: the door window ends its links first
        ProgramiKapat,    // the plain exit
        ProgramAyarlari,  // PDKS connection settings
        SqlIslemleri,     // SQL console
        KesintiAktar,     // deduction transfer
        PersonelEsitle,   // personnel synchronisation
        SirketTanimlari,  // code tables
        DepartmanTanimlari,
        BolumTanimlari,
        Yardim,
        Guncelleme,
        Hakkinda,
        TabloyuTemizle,
        Neden, // why the movement grid's pass got its verdict
    };

    enum class Kosul {
        Daima,     // usable without a connection too (the exits)
        Bagliyken, // usable while the database is connected
        Hicbir,    // never usable: the command has no function
    };

    struct Komut
    {
        QIcon ikon;
        std::function<void()> calistir;
        Kosul kosul = Kosul::Bagliyken;
        // Whether what it opens or runs is built; until it is, the command is disabled
        // and its tooltip says so. Empty: built.
        std::function<bool()> hazir = {};
        QKeySequence kisayol = {};
    };

    static const QString kHazirDegil; // "Henüz hazır değil"

    // The actions are children of `sahip`, and errors of a command are shown over it.
    explicit Komutlar(QWidget *sahip);

    void tanimla(No no, Komut komut);
    // The action of one place for command `no`, with that place's caption.
    QAction *action(No no, const QString &caption);
    // Every action as its command allows now.
    void guncelle(bool bagli);

private:
    QWidget *m_sahip;
    std::map<No, Komut> m_komutlar;
    QList<std::pair<No, QAction *>> m_actions;
};
