#pragma once

#include "ziyaret.h"

#include <optional>

// The facts a judgement rested on, as the engine found them on its way to the
// verdict; what it did not reach stays unset. Filled when the engine is handed one.
struct GecisGerekcesi
{
    int yon = 0;   // 1 entry terminal, 2 exit terminal, 0 no door
    int kapi = -1; // the door
    bool kapiKontrol = false;
    bool kapiDolu = false; // somebody inside the door (with the check on)

    std::optional<int> personel; // the person of the card
    std::optional<int> grup;     // the person's group, when it exists
    std::optional<int> gun;      // the day type of today's plan row, when there is one

    // The rule that held now: a window of the day type, or a personal exception.
    struct Kural
    {
        int basla = 0;
        int bitis = 0;
        int sure = 0;
        int girisSayisi = 0;
        int tip = 0;
        bool ozel = false;
    };
    std::optional<Kural> kural;
    std::optional<Aralik> mola; // the break now lies in
    // Use of the window before this pass: visits and minutes, breaks taken out.
    std::optional<std::pair<int, int>> kullanim;
    int kapatilan = 0; // open visits taken as ended by this pass
};
