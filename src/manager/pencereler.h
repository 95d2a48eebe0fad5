#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The windows that the program creates at its start and keeps for the whole run,
// found by their class name ("Tpersonelform", "Traporform", ...). The main window's
// commands open them from here and are disabled while a window does not exist.
class Pencereler
{
public:
    template<typename T> T *ekle(T *pencere)
    {
        m_list.append({QString::fromLatin1(T::staticMetaObject.className()), pencere});
        return pencere;
    }

    QWidget *bul(const QString &ad) const
    {
        for (const auto &p : m_list) {
            if (p.ad == ad)
                return p.pencere;
        }
        return nullptr;
    }

    // Releases one window.
    void birak(const QString &ad)
    {
        for (qsizetype i = 0; i < m_list.size(); ++i) {
            if (m_list.at(i).ad == ad) {
                delete m_list.takeAt(i).pencere;
                return;
            }
        }
    }

    // Releases every window, the last created first.
    void hepsiniBirak()
    {
        while (!m_list.isEmpty())
            delete m_list.takeLast().pencere;
    }

private:
    struct Kayit
    {
        QString ad;
        QPointer<QWidget> pencere;
    };
    QList<Kayit> m_list;
};
