/*
 * Trims visits by breaks to count them and their minutes, and splits a window that runs past
 * midnight into its evening and morning parts. The three functions share no state.
 */
#include "ziyaret.h"

std::pair<int, int> ziyaretSay(const QVector<Aralik> &ziyaretler, const QVector<Aralik> &molalar)
{
    int sayi = 0;
    int toplam = 0;
    // Each visit is a copy trimmed break by break: a visit of 600–660 with a break of 620–630
    // counts 50 minutes.
    for (Aralik z : ziyaretler) {
        bool dustu = false;
        for (const Aralik &m : molalar) {
            if (m.bitis <= z.basla || m.basla >= z.bitis)
                continue;
            if (m.basla <= z.basla && m.bitis >= z.bitis) {
                dustu = true;
                break;
            }
            if (m.basla >= z.basla && m.bitis <= z.bitis)
                z.bitis -= m.bitis - m.basla;
            else if (m.basla >= z.basla)
                z.bitis = m.basla;
            else
                z.basla = m.bitis;
        }
        if (!dustu) {
            ++sayi;
            toplam += z.bitis - z.basla;
        }
    }
    return {sayi, toplam};
}

QVector<Aralik> geceParcalari(const Aralik &pencere)
{
    if (pencere.basla <= pencere.bitis)
        return {pencere};
    return {{pencere.basla, kGunSonu}, {0, pencere.bitis}};
}

Aralik geceParcasi(const Aralik &pencere, int simdi)
{
    if (pencere.basla <= pencere.bitis)
        return pencere;
    // For the window 1320–360, at minute 1380 the part 1320–1439 holds, and at minute 120 the part
    // 0–360 holds.
    return simdi >= pencere.basla ? Aralik{pencere.basla, kGunSonu} : Aralik{0, pencere.bitis};
}
