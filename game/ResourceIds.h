#pragma once
// Every text and bitmap the game reads from its resource manager, by id: what a resource pack for
// Quorvan must carry; and the sounds it plays, which a pack may carry. The program, the pack tool and the
// tests check packs against it.
#include <cstdint>

#include "objects/SoundIds.h"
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
        // What each text's place can show (docs/resource-pack.md): one line where the game draws a
        // line, a few for the pieces of a message box, a dozen for a pilot's story.
        a.aTextLimits = {
            {7001, 7001, 40, 1, "the game's name"},    {7002, 7006, 600, 12, "a pilot's story"},
            {7007, 7007, 20, 1, "the level caption"},  {7008, 7012, 24, 1, "a pilot's name"},
            {7013, 7016, 12, 1, "a status bar label"}, {7017, 7024, 200, 4, "a piece of a message"},
            {7025, 7025, 60, 1, "the pause text"},     {7026, 7026, 40, 1, "the title screen heading"},
        };
        a.aSoundIds.assign(snd::ALL.begin(), snd::ALL.end());
        return a;
    }();
    return aIds;
}
