#pragma once
#include <cstdint>

#include "toolkit/Container.h"
#include "toolkit/Point.h"
#include "toolkit/Rectangle.h"
#include "toolkit/Size.h"

class Image;
class OutputDevice;
class ResMgr;

// One wall block.
struct WallEntry {
    Point aPos;         // top-left corner at which it is drawn; y is always Wall::WALL_Y
    int32_t nStage = 0; // damage stage 0 (whole) to 9, Wall::STAGE_GONE when gone
};

// The row of shield blocks between the formation and the ship. Each hit advances a block one damage
// stage; a gone block stays in the list, undrawn and unhit, until ClearAll.
class Wall : public Container {
public:
    static constexpr int32_t WALL_Y = 400; // y of every block
    static constexpr int32_t STAGE_GONE = 10;
    static constexpr int32_t HIT_RAISE = 8; // the hit box lies this far above the picture

    // Loads bitmaps 17017 to 17026 into pStage0 to pStage9; aSize is the size of 17017.
    explicit Wall(ResMgr* pResMgr);
    // Frees every record, then the ten images.
    ~Wall() override;
    Wall(const Wall&) = delete;
    Wall& operator=(const Wall&) = delete;

    // Adds a whole block at x = rPos's x and y = WALL_Y; rPos's y is not used.
    void InsertWall(const Point& rPos);
    // Draws every block that is not gone in the picture of its stage.
    void Paint(OutputDevice& rDev);
    // Damages every block whose hit box wholly holds rRect by one stage, or destroys it when bDestroy is
    // not 0; 1 when at least one block was hit, else 0.
    unsigned char Kollision(const Rectangle& rRect, unsigned char bDestroy);
    // The largest bottom bound of any block's hit box, INT32_MIN without blocks: a rectangle whose
    // bottom lies below it cannot be held by any block.
    int32_t GetHitBottom() const;
    // The smallest top bound of any block's hit box, INT32_MAX without blocks: a rectangle whose top
    // lies above it cannot be held by any block.
    int32_t GetHitTop() const;
    // Frees every record and empties the list.
    void ClearAll();

    WallEntry* GetEntry(uint32_t nPos) const { return static_cast<WallEntry*>(GetObject(nPos)); }

    Image* pStage0 = nullptr; // bitmap 17017, the whole block
    Image* pStage1 = nullptr;
    Image* pStage2 = nullptr;
    Image* pStage3 = nullptr;
    Image* pStage4 = nullptr;
    Image* pStage5 = nullptr;
    Image* pStage6 = nullptr;
    Image* pStage7 = nullptr;
    Image* pStage8 = nullptr;
    Image* pStage9 = nullptr; // bitmap 17026, the most damaged
    Size aSize;               // size of bitmap 17017; every block's box
};
