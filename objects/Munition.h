#pragma once
#include <cstdint>

#include "objects/ListRules.h"
#include "toolkit/Container.h"
#include "toolkit/Point.h"
#include "toolkit/Rectangle.h"
#include "toolkit/Size.h"

class Image;
class OutputDevice;
class ResMgr;

// One rocket in flight.
struct MunitionEntry {
    int32_t nState = 0; // 1 or 2 while it flies (the picture drawn next), 0 once spent
    Point aPos;         // top-left corner at which it is drawn
    Rectangle aKoll;    // one-point collision rectangle, set by every Paint; empty before
};

// The list of the player's rockets, at most MAX_ROCKETS at a time.
class Munition : public Container {
public:
    static constexpr int32_t MAX_ROCKETS = 5;

    // Loads bitmap 17007 into pImage1 and 17008 into pImage2; aSize is the size of 17007.
    explicit Munition(ResMgr* pResMgr);
    // Frees every record, then both images.
    ~Munition() override;
    Munition(const Munition&) = delete;
    Munition& operator=(const Munition&) = delete;

    // Starts a rocket with its top-left at rPos unless MAX_ROCKETS are already in the list.
    void Start(const Point& rPos);
    // Draws every flying rocket, sets its collision point and moves it up 10 pixels; a rocket that has
    // left the top of the field is spent.
    void Paint(OutputDevice& rDev);
    // Frees every spent rocket; returns how many more rockets may be started (MAX_ROCKETS minus those
    // left).
    int32_t RemoveMunition();
    // Frees every record and empties the list.
    void ClearAll();

    MunitionEntry* GetEntry(uint32_t nPos) const { return static_cast<MunitionEntry*>(GetObject(nPos)); }

    Image* pImage2 = nullptr; // bitmap 17008, drawn in state 2
    Size aSize;               // size of bitmap 17007
    Image* pImage1 = nullptr; // bitmap 17007, drawn in state 1

private:
    RecordStore<MunitionEntry> maStore; // records freed by this list, for its next insertions
};
