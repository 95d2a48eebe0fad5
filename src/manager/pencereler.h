#pragma once

#include "kapipenceresi.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// The windows that the program creates at its start and keeps for the whole run,
// reached by their type. A type can be named before its window class exists (a
// declaration is enough), so a command names the window it opens from the start: until
// the window is made, the command finds none and stays disabled.
class Pencereler
{
public:
    template<typename T> T *ekle(T *pencere)
    {
        m_list.append({anahtar<T>(), pencere});
        return pencere;
    }
    // The door window of the configured terminal family, kept also as such.
    template<typename T> T *ekleKapi(T *pencere)
    {
        m_kapi = pencere;
        return ekle(pencere);
    }

    // The window of type T, as a widget; nullptr when it was not made.
    template<typename T> QWidget *pencere() const { return bul(anahtar<T>()); }
    template<typename T> T *get() const { return static_cast<T *>(pencere<T>()); }
    template<typename T> bool var() const { return pencere<T>() != nullptr; }

    KapiPenceresi *kapi() const { return m_kapi; }

    // Releases one window.
    template<typename T> void birak() { birak(anahtar<T>()); }
    void birakKapi()
    {
        if (m_kapi)
            birak(m_kapi->pencere());
    }
    // Releases every window, the last created first.
    void hepsiniBirak()
    {
        m_kapi = nullptr;
        while (!m_list.isEmpty())
            delete m_list.takeLast().pencere;
    }

private:
    using Anahtar = const void *;
    // One address per type, also for a type only declared.
    template<typename T> static Anahtar anahtar()
    {
        static const char k = 0;
        return &k;
    }

    QWidget *bul(Anahtar a) const
    {
        for (const auto &p : m_list) {
            if (p.anahtar == a)
                return p.pencere;
        }
        return nullptr;
    }
    void birak(Anahtar a) { birak(bul(a)); }
    void birak(QWidget *pencere)
    {
        if (!pencere)
            return;
        if (m_kapi && m_kapi->pencere() == pencere)
            m_kapi = nullptr;
        for (qsizetype i = 0; i < m_list.size(); ++i) {
            if (m_list.at(i).pencere == pencere) {
                delete m_list.takeAt(i).pencere;
                return;
            }
        }
    }

    struct Kayit
    {
        Anahtar anahtar;
        QPointer<QWidget> pencere;
    };
    QList<Kayit> m_list;
    KapiPenceresi *m_kapi = nullptr;
};
