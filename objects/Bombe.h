#pragma once
#include <cstdint>

#include "objects/ListRules.h"
#include "toolkit/Container.h"
#include "toolkit/Point.h"
#include "toolkit/Rectangle.h"
#include "toolkit/Size.h"

class Explosion;
class Image;
class OutputDevice;
class ResMgr;

// One falling bomb.
struct BombeEntry {
    Point aPos;              // top-left corner at which it is drawn
    Rectangle aKoll;         // one-point collision rectangle, set by every Paint; empty before
    unsigned char bDead = 0; // 1 once it struck something
};

// The list of the bombs that the enemy formation drops. Bombs fall 10 pixels per frame and leave the
// list only when struck (RemoveBomben) or cleared.
class Bombe : public Container {
public:
    // Loads bitmap 17016; aSize is its size.
    explicit Bombe(ResMgr* pResMgr);
    // Frees every record, then the image.
    ~Bombe() override;
    Bombe(const Bombe&) = delete;
    Bombe& operator=(const Bombe&) = delete;

    // Adds a falling bomb with its top-left at rPos.
    void InsertBombe(const Point& rPos);
    // Draws every bomb, sets its collision point to the bottom centre of that drawing and moves it down
    // 10 pixels.
    void Paint(OutputDevice& rDev);
    // Tests aRect against the bombs in list order; the first bomb whose box holds it wholly is marked
    // dead and gets an explosion at its top-left corner, and 1 is returned. 0 when none holds it.
    unsigned char Kollision(Rectangle aRect, Explosion* pExplosion);
    // Frees every dead bomb.
    void RemoveBomben();
    // Frees every record and empties the list.
    void ClearAll();

    BombeEntry* GetEntry(uint32_t nPos) const { return static_cast<BombeEntry*>(GetObject(nPos)); }

    Image* pImage = nullptr; // bitmap 17016
    Size aSize;              // size of bitmap 17016

private:
    RecordStore<BombeEntry> maStore; // records freed by this list, for its next insertions
};
