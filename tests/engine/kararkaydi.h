#pragma once

#include "kararalici.h"

#include <QVector>

// A receiver that keeps every verdict it is handed, in either program's form.
class KararKaydi final : public KararAlici
{
public:
    struct Karar
    {
        int cihazno = 0;
        int gecisdurum = 0; // the management program's form
        int izin = 0;       // the panel's form
        QString isim;
        QString kartno;
    };
    QVector<Karar> kararlar;

    void cihazagonder(int cihazno, int gecisdurum) override { kararlar.append({cihazno, gecisdurum, 0, {}, {}}); }
    void cihazagonder(int cihazno, int izin, const QString &isim, const QString &kartno) override
    {
        kararlar.append({cihazno, 0, izin, isim, kartno});
    }
};
