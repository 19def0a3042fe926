#pragma once
#include <cstdint>

#include "objects/ListRules.h"
#include "toolkit/Container.h"
#include "toolkit/Point.h"

class Image;
class OutputDevice;
class ResMgr;

// One running explosion animation.
struct ExplosionEntry {
    Point aPos;         // top-left corner at which the pictures are drawn
    int32_t nPhase = 0; // 0 at insertion, 9 once finished; 7 is never used
};

// The list of running explosions. Each plays seven pictures from three bitmaps, one per frame, then one
// empty frame, and is then taken out by RemoveExpl.
class Explosion : public Container {
public:
    // Loads bitmaps 17013, 17014 and 17015 into pImage1 to pImage3.
    explicit Explosion(ResMgr* pResMgr);
    // Frees every record, then the three images.
    ~Explosion() override;
    Explosion(const Explosion&) = delete;
    Explosion& operator=(const Explosion&) = delete;

    // Starts an explosion whose pictures have their top-left at rPos, in phase 0.
    void InsertExpl(const Point& rPos);
    // Draws every explosion's picture of its phase and advances it one phase.
    void Paint(OutputDevice& rDev);
    // Frees every finished explosion (phase 9); 1 when the list is then empty, else 0.
    unsigned char RemoveExpl();
    // Frees every record and empties the list.
    void ClearAll();

    ExplosionEntry* GetEntry(uint32_t nPos) const { return static_cast<ExplosionEntry*>(GetObject(nPos)); }

    Image* pImage1 = nullptr; // bitmap 17013
    Image* pImage2 = nullptr; // bitmap 17014
    Image* pImage3 = nullptr; // bitmap 17015

private:
    RecordStore<ExplosionEntry> maStore; // records freed by this list, for its next insertions
};
