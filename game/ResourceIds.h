#pragma once
// Every text and bitmap the game reads from its resource manager, by id: what a resource pack for
// Quorvan must carry. The program, the pack tool and the tests check packs against it.
#include <cstdint>

#include "toolkit/ResMgr.h"

inline const ResRequirements& GameResources() {
    static const ResRequirements aIds = [] {
        ResRequirements a;
        for (uint16_t n = 17000; n <= 17026; ++n) // sprites, ship, rockets, explosions, bomb, wall
            a.aBitmapIds.push_back(n);
        for (uint16_t n = 17028; n <= 17033; ++n) // intro picture, kind 4's firing, hero and title
            a.aBitmapIds.push_back(n);
        for (uint16_t n = 7001; n <= 7026; ++n)
            a.aStringIds.push_back(n);
        return a;
    }();
    return aIds;
}
