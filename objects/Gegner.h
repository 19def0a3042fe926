#pragma once
#include <cstdint>

#include "toolkit/Container.h"
#include "toolkit/Point.h"
#include "toolkit/Rectangle.h"
#include "toolkit/Size.h"

class Bombe;
class Explosion;
class Fighter;
class Image;
class OutputDevice;
class ResMgr;

// One enemy, in formation coordinates.
struct GegnerEntry {
    Point aPos;              // top-left corner
    int32_t nPoints = 0;     // score paid when destroyed
    int32_t nHitsNeeded = 0; // hits that destroy it
    int32_t nHits = 0;       // hits taken so far
    int32_t nCountdown = 0;  // frames left in the current firing step (kind 4)
    int32_t nType = 0;       // kind 0 to 4
    int32_t nPhase = 0;      // animation or firing phase; Gegner::PHASE_DEAD, Gegner::PHASE_IDLE
    Rectangle aHitRect;      // what a rocket must lie inside to hit; empty until first drawn
};

// The enemy formation: every enemy of the level, the shared pictures, the marching state and the
// bombing parameters. Enemies are drawn at their formation position plus the offset given to
// DrawGegner; everything else (hit rectangles, contact points, bombs, marching limits) is in formation
// coordinates.
class Gegner : public Container {
public:
    static constexpr int32_t PHASE_DEAD = 5;
    static constexpr int32_t PHASE_IDLE = 6; // kind 4 waiting for its firing sequence; not drawn
    static constexpr int32_t STEP_X = 10;    // pixels of one sideways step

    // pFighter is the ship aimed at, pBombe receives every dropped bomb; neither is owned. Loads the
    // eleven enemy pictures; aSize is the size of bitmap 17000.
    Gegner(Fighter* pFighter, Bombe* pBombe, ResMgr* pResMgr);
    // Frees every record, then the eleven images.
    ~Gegner() override;
    Gegner(const Gegner&) = delete;
    Gegner& operator=(const Gegner&) = delete;

    // Adds one enemy of kind nType (0 to 4) with its top-left at (nX, nY).
    void InsertGegner(uint16_t nType, uint16_t nX, uint16_t nY);
    // One frame of the formation: reseeds the random generator from the clock, draws and animates every
    // enemy at its position plus *pOffset, renews its hit rectangle, lets it drop bombs, then Move.
    void DrawGegner(OutputDevice* pDev, const Point* pOffset);
    // One marching step of the whole formation: sideways by STEP_X, or down by nStepY after an edge
    // was reached, turning the direction.
    void Move();
    // Frees every record and empties the list.
    void ClearAll();

    // Hits every live enemy whose hit rectangle wholly holds rRect, starting an explosion at each one's
    // top-left corner. -1 when none was hit, else the value of the last hit in list order: its points
    // when that hit destroyed it, else 0.
    int32_t Kollision(const Rectangle& rRect, Explosion* pExplosion);
    // Counts one hit on the enemy at nIndex; 1 when it has now taken the hits it needs, else 0.
    unsigned char GegnerDest(int32_t nIndex);
    // The one-point contact rectangle of the enemy at nIndex: the middle of its bottom edge.
    Rectangle GetKoll(int32_t nIndex);
    // Frees every destroyed enemy; 1 when the formation is then empty, else 0.
    unsigned char RemoveGegner();

    GegnerEntry* GetEntry(uint32_t nPos) const { return static_cast<GegnerEntry*>(GetObject(nPos)); }

    int32_t nRightEdge = 0;       // no enemy's right side may pass it; set by every DrawGegner
    Size aSize;                   // size of bitmap 17000, used for every enemy
    Image* pImageA0 = nullptr;    // bitmap 17000, kind 0 first frame
    Image* pImageA1 = nullptr;    // bitmap 17001
    Image* pImageA2 = nullptr;    // bitmap 17002
    Image* pImageA3 = nullptr;    // bitmap 17003
    Image* pImageB0 = nullptr;    // bitmap 17009, kind 0 second frame
    Image* pImageB1 = nullptr;    // bitmap 17010
    Image* pImageB2 = nullptr;    // bitmap 17011
    Image* pImageB3 = nullptr;    // bitmap 17012
    Image* pFire1 = nullptr;      // bitmap 17029, kind 4 firing steps 0 and 4
    Image* pFire2 = nullptr;      // bitmap 17030, firing steps 1 and 3
    Image* pFire3 = nullptr;      // bitmap 17031, firing step 2
    Bombe* pBombe = nullptr;      // not owned
    Fighter* pFighter = nullptr;  // not owned
    unsigned char bStepDown = 0;  // the next Move steps down instead of sideways
    unsigned char bMoveRight = 1; // sideways steps go right (1) or left (0)
    unsigned char bAiming = 0;    // aimed bombing is on
    int32_t nBombThreshold = 200; // a random draw below it drops a bomb
    int32_t nStepY = 10;          // pixels of one downward step
};
