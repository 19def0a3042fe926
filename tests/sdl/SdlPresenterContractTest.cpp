// The contract every way of presenting keeps (SdlPresenter.h): the same frames give the same pixels on
// the server. Each way shows one sequence of pictures on a window of its own, on the test's X server
// (24 bits deep, with RENDER and MIT-SHM: every way applies there); after each Show the window's
// pixels are read back from the server and compared with the picture zoomed by hand: the largest
// integer zoom that fits, centred, black around. The server way runs twice, from the picture's shared
// memory and from sent copies.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "XClient.h"
#include "backend/sdl/SdlPicture.h"
#include "backend/sdl/SdlPresenter.h"
#include "backend/sdl/SdlServerCopy.h"

namespace {

using MakeFn = std::unique_ptr<SdlPresenter> (*)(SDL_Window*, std::string&);

struct Way {
    const char* pName;
    MakeFn pMake;
    bool bShared; // the picture's pixels in memory the server maps
};

const Way kWays[] = {
    {"server, shared picture", &SdlMakeServerPresenter, true},
    {"server, sent parts", &SdlMakeServerPresenter, false},
    {"window surface", &SdlMakeSurfacePresenter, false},
    {"renderer", &SdlMakeRendererPresenter, false},
};

// A pattern in which every pixel differs from its neighbours, so that a shift or a wrong zoom shows.
uint32_t PatternAt(int32_t nX, int32_t nY) {
    return (uint32_t((nX * 7) & 0xFF) << 16) | (uint32_t((nY * 5) & 0xFF) << 8) | uint32_t((nX ^ nY) & 0xFF);
}

// A new picture of rSize in the pattern, all of it changed, as the loop composes one of a new size.
void NewPicture(SdlPicture& rPicture, const Size& rSize, uint64_t nHandedNs) {
    rPicture.maPixels.resize(size_t(rSize.Width()) * size_t(rSize.Height()));
    rPicture.maSize = rSize;
    rPicture.maChanged.Reset(rSize.Height());
    rPicture.mbAllChanged = true;
    rPicture.mnHandedNs = nHandedNs;
    for (int32_t y = 0; y < rSize.Height(); ++y)
        for (int32_t x = 0; x < rSize.Width(); ++x)
            rPicture.maPixels.data()[size_t(y) * size_t(rSize.Width()) + size_t(x)] = PatternAt(x, y);
}

// Pixels (x, y, colour) written into the picture and noted as changed, as the loop composes them.
struct Dot {
    int32_t nX, nY;
    uint32_t nColor;
};
void Change(SdlPicture& rPicture, const std::vector<Dot>& rDots, uint64_t nHandedNs) {
    for (const Dot& rDot : rDots) {
        rPicture.maPixels.data()[size_t(rDot.nY) * size_t(rPicture.maSize.Width()) + size_t(rDot.nX)] =
            rDot.nColor;
        const SdlChanges::Span aSpan = {rDot.nX, rDot.nX + 1};
        rPicture.maChanged.Add(rDot.nY, &aSpan, 1);
    }
    rPicture.mnHandedNs = nHandedNs;
}

// What the window of rOut must show of rPicture, by the contract.
std::vector<uint32_t> Expected(const SdlPicture& rPicture, const Size& rOut) {
    const int32_t nW = rPicture.maSize.Width(), nH = rPicture.maSize.Height();
    const int32_t nZoom = std::max(1, std::min(rOut.Width() / nW, rOut.Height() / nH));
    const int32_t nLeft = (rOut.Width() - nW * nZoom) / 2, nTop = (rOut.Height() - nH * nZoom) / 2;
    std::vector<uint32_t> aWant(size_t(rOut.Width()) * size_t(rOut.Height()), 0);
    for (int32_t y = 0; y < rOut.Height(); ++y) {
        for (int32_t x = 0; x < rOut.Width(); ++x) {
            const int32_t nX = x - nLeft, nY = y - nTop;
            if (nX >= 0 && nY >= 0 && nX < nW * nZoom && nY < nH * nZoom)
                aWant[size_t(y) * size_t(rOut.Width()) + size_t(x)] =
                    rPicture.maPixels[size_t(nY / nZoom) * size_t(nW) + size_t(nX / nZoom)];
        }
    }
    return aWant;
}

constexpr const char* kTitle = "quorvan presenter contract";

class SdlPresenterContract : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override {
        // As the backend has SDL: pictures drawn in software, a window surface of its own rather than one
        // on a renderer, SDL's software renderer where one is made.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0)
            << "expected the display to open, got: " << SDL_GetError();
        mbVideo = true;
        mpWindow = SDL_CreateWindow(kTitle, 20, 20, 200, 120, SDL_WINDOW_SHOWN);
        ASSERT_NE(mpWindow, nullptr) << SDL_GetError();
        ASSERT_TRUE(Await([this] { return (mnXWindow = XFindWindow(kTitle)) != 0; }))
            << "no X window named '" << kTitle << "' in 5 s";
        ASSERT_TRUE(Await([this] { return XIsViewable(mnXWindow); })) << "the window was not mapped in 5 s";
        mpPicture->maPixels.SetShared(GetParam().bShared);
        if (GetParam().bShared) {
            ASSERT_TRUE(SdlCanSharePictures(mpWindow)) << "expected a display that maps shared pictures";
        }
        std::string aWhy;
        mpPresenter = GetParam().pMake(mpWindow, aWhy);
        ASSERT_NE(mpPresenter, nullptr) << GetParam().pName << " cannot be had here: " << aWhy;
    }
    void TearDown() override {
        mpPresenter.reset();
        mpPicture.reset();
        if (mpWindow)
            SDL_DestroyWindow(mpWindow);
        if (mbVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Polls rDone (pumping SDL's events) for at most 5 s.
    template <typename Done>
    bool Await(Done rDone) {
        const auto aEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!rDone()) {
            if (std::chrono::steady_clock::now() > aEnd)
                return false;
            SDL_PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Shows the picture and checks what the server shows of the window, pixel for pixel, and that the
    // changes were taken.
    void ShowAndCheck(const char* pStep, bool bAll = false) {
        SCOPED_TRACE(std::string(GetParam().pName) + ", " + pStep);
        const uint64_t nHanded = mpPicture->mnHandedNs;
        const Size aPicture = mpPicture->maSize;
        const SdlShown aShown = mpPresenter->Show(*mpPicture, maLock, bAll);
        ASSERT_EQ(int(aShown.eResult), int(SdlShown::Result::Shown)) << "not shown: " << aShown.aWhy;
        EXPECT_EQ(aShown.nHandedNs, nHanded) << "the handed time of another picture";
        EXPECT_EQ(aShown.aPicture, aPicture);
        EXPECT_FALSE(mpPicture->mbAllChanged) << "the changes were not taken";
        EXPECT_EQ(mpPicture->maChanged.Top(), mpPicture->maChanged.Bottom()) << "the changes were not taken";
        int nW = 0, nH = 0;
        const std::vector<uint32_t> aGot = XReadWindow(mnXWindow, nW, nH);
        ASSERT_FALSE(aGot.empty()) << "the window's pixels could not be read";
        const std::vector<uint32_t> aWant = Expected(*mpPicture, Size(nW, nH));
        int nBad = 0;
        char aFirst[128] = "";
        for (int32_t y = 0; y < nH; ++y) {
            for (int32_t x = 0; x < nW; ++x) {
                const size_t i = size_t(y) * size_t(nW) + size_t(x);
                if (aGot[i] != aWant[i] && nBad++ == 0)
                    std::snprintf(aFirst, sizeof aFirst, "pixel (%d, %d) of %d x %d: expected %06X, got %06X",
                                  x, y, nW, nH, aWant[i], aGot[i]);
            }
        }
        EXPECT_EQ(nBad, 0) << nBad << " pixels differ; first " << aFirst;
    }

    // Gives the window another size and waits until SDL and the server both have it.
    void Resize(int32_t nW, int32_t nH) {
        SDL_SetWindowSize(mpWindow, nW, nH);
        ASSERT_TRUE(Await([&] {
            int nSdlW = 0, nSdlH = 0, nXW = 0, nXH = 0;
            SDL_GetWindowSizeInPixels(mpWindow, &nSdlW, &nSdlH);
            XReadWindow(mnXWindow, nXW, nXH);
            return nSdlW == nW && nSdlH == nH && nXW == nW && nXH == nH;
        })) << "the window did not take "
            << nW << " x " << nH << " in 5 s";
    }

    bool mbVideo = false;
    SDL_Window* mpWindow = nullptr;
    unsigned long mnXWindow = 0;
    std::unique_ptr<SdlPicture> mpPicture = std::make_unique<SdlPicture>();
    SdlPictureLock maLock;
    std::unique_ptr<SdlPresenter> mpPresenter;
};

TEST_P(SdlPresenterContract, TheSameFramesGiveTheSamePixelsOnTheServer) {
    // Nothing to show yet: an empty picture shows nothing and is no failure.
    EXPECT_EQ(int(mpPresenter->Show(*mpPicture, maLock, false).eResult), int(SdlShown::Result::Nothing));

    // 100 x 60 in a window of 200 x 120: zoom 2, no bars.
    NewPicture(*mpPicture, Size(100, 60), 1);
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("the first picture"));
    // Single pixels at the four corners and in the middle.
    Change(*mpPicture,
           {{0, 0, 0xFFFFFF}, {99, 59, 0x00FF00}, {99, 0, 0x0000FF}, {0, 59, 0xFF0000}, {50, 30, 0}}, 2);
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("five changed pixels"));
    // A block, and a lone pixel far from it in the same rows.
    std::vector<Dot> aBlock;
    for (int32_t y = 10; y < 40; ++y)
        for (int32_t x = 20; x < 70; ++x)
            aBlock.push_back({x, y, 0x123456});
    aBlock.push_back({98, 25, 0xABCDEF});
    Change(*mpPicture, aBlock, 3);
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("a changed block"));
    // Nothing changed: the screen keeps the picture.
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("no change"));

    // What the server shows of the window is lost (an expose): showing all puts it back.
    ASSERT_TRUE(XFillWindow(mnXWindow, 0xFF00FF));
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("all of it after an expose", true));

    // A window wider and taller than zoom 2 needs and narrower than zoom 3: black bars on every side.
    ASSERT_NO_FATAL_FAILURE(Resize(261, 151));
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("bars around zoom 2"));
    Change(*mpPicture, {{1, 1, 0xFFFF00}, {98, 58, 0x00FFFF}}, 4);
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("changes inside the bars"));

    // A picture of another size in the same window: 80 x 50 at zoom 3, bars left and right only.
    NewPicture(*mpPicture, Size(80, 50), 5);
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("a picture of a new size"));
    // A window smaller than the picture: zoom 1, the picture's middle shown, no bars.
    ASSERT_NO_FATAL_FAILURE(Resize(70, 40));
    Change(*mpPicture, {{40, 25, 0x808080}}, 6);
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("a window smaller than the picture"));

    // Parts at both sides of the most a band of rows may hold, where parts are sent: a picture wider
    // than two bands' rows, its middle shown in the small window; each block crosses the columns shown.
    constexpr int32_t kBandPixels = SdlServerCopy::kBandBytes / int32_t(sizeof(uint32_t));
    NewPicture(*mpPicture, Size(2 * kBandPixels + 4, 12), 7);
    ASSERT_NO_FATAL_FAILURE(ShowAndCheck("a picture wider than two bands' rows"));
    const struct {
        const char* pName;
        int32_t nX, nW, nY, nH;
        uint32_t nColor;
    } aBlocks[] = {
        {"a block one pixel wider than a band's row, one row a band", 1, kBandPixels + 1, 1, 10, 0xF0F0F0},
        {"a block exactly a band's row wide, one row a band", 2030, kBandPixels, 0, 12, 0x0F0F0F},
        {"a block half a band's row wide, two rows a band, the last band one row", 1500, kBandPixels / 2, 1,
         7, 0x3C78B4},
        {"a block one pixel wider than half a band's row, one row a band", 1030, kBandPixels / 2 + 1, 2, 9,
         0xB4783C},
        {"whole rows, sent as one", 0, 2 * kBandPixels + 4, 3, 6, 0x5A5A5A},
        {"a block one pixel narrower than the picture", 1, 2 * kBandPixels + 3, 5, 7, 0xA5A5A5},
    };
    uint64_t nHanded = 8;
    for (const auto& rBlock : aBlocks) {
        std::vector<Dot> aDots;
        for (int32_t y = rBlock.nY; y < rBlock.nY + rBlock.nH; ++y)
            for (int32_t x = rBlock.nX; x < rBlock.nX + rBlock.nW; ++x)
                aDots.push_back({x, y, rBlock.nColor});
        Change(*mpPicture, aDots, nHanded++);
        ASSERT_NO_FATAL_FAILURE(ShowAndCheck(rBlock.pName));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWay, SdlPresenterContract, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& rInfo) {
                             std::string aName;
                             for (const char* p = rInfo.param.pName; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     aName += *p;
                             }
                             return aName;
                         });

} // namespace
