#pragma once
#include <cstdint>

#include "toolkit/Point.h"
#include "toolkit/Rectangle.h"
#include "toolkit/Size.h"

class Explosion;
class Image;
class OutputDevice;
class ResMgr;

// The player's ship: one object near the bottom of the play field that steps sideways by 10 pixels,
// shows a tilted picture for a few frames after each step, and answers whether a rectangle struck it.
class Fighter {
public:
    static constexpr int32_t STATE_STRAIGHT = 0;
    static constexpr int32_t STATE_RIGHT = 1;
    static constexpr int32_t STATE_LEFT = 2;
    static constexpr int32_t STATE_DESTROYED = 3;

    // Builds the ship for a play field of size rField, centred and 10 pixels above the bottom edge.
    Fighter(const Size& rField, ResMgr* pResMgr);
    // Deletes the three images.
    ~Fighter();
    Fighter(const Fighter&) = delete;
    Fighter& operator=(const Fighter&) = delete;

    // Puts the ship back at its start position, straight. Called at the start of every level.
    void Init();
    // Draws the picture of the current state and counts the tilt down; a destroyed ship draws nothing.
    void Paint(OutputDevice& rDev);
    // One 10-pixel step: left for a negative nDir, right otherwise; x stays within 1 .. nMaxX.
    void Move(int32_t nDir);
    // 1 when aRect lies wholly inside the ship's box (the ship is destroyed and an explosion starts at
    // its top-left corner), else 0.
    unsigned char Kollision(Rectangle aRect, Explosion* pExplosion);
    // 1 when the bottom of aRect has come down to the ship's row (at or below the top of its box),
    // wherever it stands sideways; the ship is then destroyed as by a strike. The collision pass asks
    // it of every enemy's contact point, so that a formation cannot march on past the ship.
    unsigned char Overrun(Rectangle aRect, Explosion* pExplosion);

    Image* pImageRight = nullptr;    // bitmap 17004, tilted for a move to the right
    Image* pImageLeft = nullptr;     // bitmap 17005, tilted for a move to the left
    Point aPos;                      // top-left corner now
    Point aStartPos;                 // top-left corner at the start of every level
    int32_t nMaxX = 0;               // largest allowed x
    int32_t nState = STATE_STRAIGHT; // one of the STATE_ values
    Size aSize;                      // size of the straight image; the box for hit tests
    int32_t nTiltCount = 0;          // frames the tilted picture still shows
    Image* pImageStraight = nullptr; // bitmap 17006

private:
    // Starts the explosion at the ship's top-left corner and marks the ship destroyed.
    void Destroy(Explosion* pExplosion);
};
