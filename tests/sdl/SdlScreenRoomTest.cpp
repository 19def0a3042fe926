// What a window may be on the screen: whether the main window with its frame fits the room the window
// manager leaves (else it starts fullscreen), and the most pixels a window may have for the game to draw
// into it (else it shows nothing until it is smaller). Each limit exactly at it and one past, in each
// direction.
#include <gtest/gtest.h>

#include <string>

#include "backend/sdl/SdlPresenter.h"
#include "backend/sdl/SdlScreen.h"

namespace {

TEST(SdlScreenRoom, TheWindowFitsWhenItsFrameReachesTheRoomsEdgesAndNotOnePixelPast) {
    const Size aClient(640, 480);
    const struct {
        const char* pName;
        int32_t nBorderW, nBorderH;
        Size aRoom;
        bool bFits;
    } aCases[] = {
        {"the frame exactly at both edges", 16, 48, Size(656, 528), true},
        {"a column short", 16, 48, Size(655, 528), false},
        {"a row short", 16, 48, Size(656, 527), false},
        {"room to spare", 16, 48, Size(1920, 1080), true},
        {"no frame, the client exactly", 0, 0, Size(640, 480), true},
        {"no frame, a column short", 0, 0, Size(639, 480), false},
        {"no frame, a row short", 0, 0, Size(640, 479), false},
        {"a screen too small for the client alone", 16, 48, Size(800, 479), false},
        {"a frame of its own widths", 8, 30, Size(648, 510), true},
        {"a frame of its own widths, a row short", 8, 30, Size(648, 509), false},
    };
    for (const auto& c : aCases) {
        EXPECT_EQ(SdlFitsWithFrame(aClient, c.nBorderW, c.nBorderH, c.aRoom), c.bFits)
            << c.pName << ": 640 x 480 with a frame of " << c.nBorderW << " x " << c.nBorderH << " in "
            << c.aRoom.Width() << " x " << c.aRoom.Height() << (c.bFits ? " should fit" : " should not fit");
    }
}

TEST(SdlScreenRoom, AWindowOfFortyMillionPixelsIsDrawnIntoAndOneMoreIsNot) {
    static_assert(kSdlMaxWindowPixels == 40'000'000, "the line below names 40 million");
    const struct {
        int nWidth, nHeight;
        bool bTooLarge;
    } aCases[] = {
        {8000, 5000, false},    // exactly 40 million
        {40'000'000, 1, false}, // exactly, in one row
        {1, 40'000'000, false}, // exactly, in one column
        {40'000'001, 1, true},  // one more
        {1, 40'000'001, true},  // one more, the other way
        {8000, 5001, true},     // a row more
        {6324, 6325, false},    // 39,999,300
        {6325, 6325, true},     // 40,005,625
        {65536, 65536, true},   // more than 32 bits can count
        {7680, 4320, false},    // an 8K screen
        {0, 0, false},          // nothing yet
    };
    for (const auto& c : aCases) {
        std::string aWhy = "unchanged";
        const bool bGot = SdlTooManyPixels(c.nWidth, c.nHeight, aWhy);
        EXPECT_EQ(bGot, c.bTooLarge) << c.nWidth << " x " << c.nHeight << " pixels"
                                     << (c.bTooLarge ? " should be too large" : " should be drawn into");
        if (c.bTooLarge) {
            EXPECT_EQ(aWhy, "the window is " + std::to_string(c.nWidth) + " x " + std::to_string(c.nHeight) +
                                " pixels, more than the game draws into (40 million): it shows nothing "
                                "until it is smaller");
        } else {
            EXPECT_EQ(aWhy, "unchanged")
                << c.nWidth << " x " << c.nHeight << ": a reason for a window that fits";
        }
    }
}

} // namespace

TEST(SdlScreenRoom, ABoxStandsInTheMiddleOfItsWindowAndWhollyOnTheScreen) {
    // A box of 300 x 100 with a frame of 4 at the sides, 24 on top and 4 below, over a window of
    // 1280 x 960, on a screen of 1600 x 1200 at (0, 0) unless the case says otherwise.
    const struct {
        const char* pName;
        int32_t nOwnerX, nOwnerY;
        int32_t nScreenX, nScreenY, nScreenW, nScreenH;
        int32_t nX, nY;
    } aCases[] = {
        {"a window on the screen: the middle", 100, 100, 0, 0, 1600, 1200, 590, 530},
        {"the frame exactly at the right edge", 806, 0, 0, 0, 1600, 1200, 1296, 430},
        {"a pixel past the right edge: moved back by it", 807, 0, 0, 0, 1600, 1200, 1296, 430},
        {"a pixel inside the right edge", 805, 0, 0, 0, 1600, 1200, 1295, 430},
        {"a window mostly off to the right", 1400, 0, 0, 0, 1600, 1200, 1296, 430},
        {"the frame exactly at the left edge", -486, 0, 0, 0, 1600, 1200, 4, 430},
        {"a pixel past the left edge", -487, 0, 0, 0, 1600, 1200, 4, 430},
        {"the caption exactly at the top", 0, -406, 0, 0, 1600, 1200, 490, 24},
        {"a pixel past the top", 0, -407, 0, 0, 1600, 1200, 490, 24},
        {"the frame exactly at the bottom", 0, 666, 0, 0, 1600, 1200, 490, 1096},
        {"a pixel past the bottom", 0, 667, 0, 0, 1600, 1200, 490, 1096},
        {"past two edges at once", 1500, 1100, 0, 0, 1600, 1200, 1296, 1096},
        {"a second screen to the right", 3000, 100, 1600, 0, 1600, 1200, 2896, 530},
        {"a screen smaller than the box: its left and top edges kept", 0, 0, 0, 0, 200, 80, 4, 24},
    };
    for (const auto& c : aCases) {
        int32_t nX = -1, nY = -1;
        SdlCentreOnScreen(c.nOwnerX, c.nOwnerY, Size(1280, 960), Size(300, 100), 4, 24, 4, 4, c.nScreenX,
                          c.nScreenY, Size(c.nScreenW, c.nScreenH), nX, nY);
        EXPECT_EQ(nX, c.nX) << c.pName << ": the box's left edge";
        EXPECT_EQ(nY, c.nY) << c.pName << ": the box's top edge";
    }
}
