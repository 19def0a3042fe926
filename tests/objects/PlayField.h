#pragma once
// A small play field for the object tests: a resource manager with every sprite as a solid block of a
// colour of its own (so one pixel tells which bitmap was drawn), the headless backend, and a 640 x 480
// off-screen device to draw on.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "support/ToolkitPrint.h"
#include "toolkit/Application.h"
#include "toolkit/Bitmap.h"
#include "toolkit/ResMgr.h"
#include "toolkit/VirtualDevice.h"
#include "toolkit/Window.h"

namespace playfield {

constexpr uint32_t kWhite = 0xFFFFFF;

// The colour of bitmap nId's solid block; never white.
constexpr uint32_t Colour(uint16_t nId) {
    return 0x400040u | (uint32_t(nId - 17000) << 8);
}

inline const Size kShip(40, 30);
inline const Size kEnemy(30, 20);
inline const Size kRocket(6, 12);
inline const Size kBomb(8, 10);
inline const Size kBlock(32, 16);
inline const Size kBlast(24, 24);

inline Bitmap Solid(const Size& rSize, uint32_t nColour) {
    return Bitmap(rSize, std::vector<uint32_t>(size_t(rSize.Width()) * size_t(rSize.Height()), nColour));
}

inline void AddSprites(ResMgr& rRes) {
    auto aAdd = [&rRes](uint16_t nFirst, uint16_t nLast, const Size& rSize) {
        for (uint16_t n = nFirst; n <= nLast; ++n)
            rRes.AddBitmap(n, Solid(rSize, Colour(n)));
    };
    aAdd(17000, 17003, kEnemy);
    aAdd(17009, 17012, kEnemy);
    aAdd(17029, 17031, kEnemy);
    aAdd(17004, 17006, kShip);
    aAdd(17007, 17008, kRocket);
    aAdd(17013, 17015, kBlast);
    aAdd(17016, 17016, kBomb);
    aAdd(17017, 17026, kBlock);
}

} // namespace playfield

class PlayField : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetBackend(&maBackend);
        playfield::AddSprites(maRes);
        mpRef = std::make_unique<Window>(nullptr);
        mpDev = std::make_unique<VirtualDevice>(*mpRef);
        mpDev->SetOutputSizePixel(Size(640, 480), TRUE);
    }
    void TearDown() override {
        mpDev.reset();
        mpRef.reset();
    }

    OutputDevice& Dev() { return *mpDev; }
    uint32_t At(int32_t nX, int32_t nY) const { return mpDev->GetPixel(Point(nX, nY)); }
    // Makes the device white again between frames.
    void Wipe() { mpDev->Erase(); }

    HeadlessBackend maBackend;
    ResMgr maRes;
    std::unique_ptr<Window> mpRef;
    std::unique_ptr<VirtualDevice> mpDev;
};
