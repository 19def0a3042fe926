// Toolkit windows shown through the SDL backend on a real X server (the test's own Xvfb, 1600 x 1200,
// no window manager: frames have no borders and fullscreen, which the window manager grants, does not
// happen; the letterbox is covered by the mapping tests): the client area on the screen, its pixels,
// pointer and key input, the frame's close request, and waiting.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenTools.h"
#include "XClient.h"
#include "backend/sdl/SdlBackend.h"
#include "media/PngCodec.h"
#include "support/ToolkitPrint.h"
#include "toolkit/Application.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Timer.h"
#include "toolkit/Wallpaper.h"
#include "toolkit/Window.h"

namespace {

// A pattern in which every pixel differs from its neighbours, so that a shift or a wrong zoom shows.
uint32_t PatternAt(int32_t nX, int32_t nY) {
    return (uint32_t((nX * 7) & 0xFF) << 16) | (uint32_t((nY * 5) & 0xFF) << 8) | uint32_t((nX ^ nY) & 0xFF);
}

struct MouseRecord {
    Point aPos;
    uint16_t nButtons;
};

// A top-level window that paints the pattern and records the input it gets.
class ProbeWindow : public Window {
public:
    ProbeWindow() : Window(nullptr, WB_MOVEABLE | WB_CLOSEABLE) {}
    void Paint(const Rectangle&) override {
        const Size aSize = GetOutputSizePixel();
        uint32_t* pPixels = GetPixelData();
        for (int32_t y = 0; y < aSize.Height(); ++y)
            for (int32_t x = 0; x < aSize.Width(); ++x)
                pPixels[size_t(y) * aSize.Width() + x] = PatternAt(x, y);
    }
    void KeyInput(const KeyEvent& rEvent) override { maKeys.push_back(rEvent.GetCode()); }
    void MouseMove(const MouseEvent& rEvent) override {
        maMoves.push_back({rEvent.GetPosPixel(), rEvent.GetButtons()});
    }
    void MouseButtonDown(const MouseEvent& rEvent) override {
        maDowns.push_back({rEvent.GetPosPixel(), rEvent.GetButtons()});
    }
    void MouseButtonUp(const MouseEvent& rEvent) override {
        maUps.push_back({rEvent.GetPosPixel(), rEvent.GetButtons()});
    }
    BOOL Close() override {
        ++mnCloses;
        return FALSE;
    }

    std::vector<uint16_t> maKeys;
    std::vector<MouseRecord> maMoves, maDowns, maUps;
    int mnCloses = 0;
};

constexpr int32_t kClientW = 640;
constexpr int32_t kClientH = 480;
const Point kOuterPos(30, 40);
// A child window with a solid background, composed over the pattern.
const Point kChildPos(300, 300);
const Size kChildSize(50, 30);
constexpr uint32_t kChildColor = 0xC01020;

class SdlWindowTest : public ::testing::Test {
protected:
    void Open(int32_t nScale, const char* pTitle) {
        SdlBackend::Options aOptions;
        aOptions.nScale = nScale;
        std::string aError;
        mpBackend = SdlBackend::Create(aOptions, aError);
        ASSERT_TRUE(mpBackend) << "expected a backend on DISPLAY, got: " << aError;
        Application::SetBackend(mpBackend.get());
        maTitle = pTitle;
        mpWindow = std::make_unique<ProbeWindow>();
        mpWindow->SetText(maTitle);
        int32_t nL, nT, nR, nB;
        mpWindow->GetBorder(nL, nT, nR, nB);
        mpWindow->SetPosSizePixel(kOuterPos.X(), kOuterPos.Y(), kClientW + nL + nR, kClientH + nT + nB,
                                  POSSIZE_POSSIZE);
        mpChild = std::make_unique<Window>(mpWindow.get(), 0);
        mpChild->SetBackground(Wallpaper(Color(kChildColor)));
        mpChild->SetPosSizePixel(kChildPos.X(), kChildPos.Y(), kChildSize.Width(), kChildSize.Height(),
                                 POSSIZE_POSSIZE);
        mpChild->Show();
        mpWindow->Show();
        ASSERT_TRUE(RunUntil([this] { return !mpWindow->ImplNeedsPresent(); }))
            << "the window was never presented";
        Application::Yield(false);
    }

    void TearDown() override {
        mpChild.reset();
        mpWindow.reset();
        Application::SetBackend(nullptr);
        mpBackend.reset();
    }

    // Runs the event loop until rDone holds; false when a generous guard timer ran out first (a safety
    // net against a hang, not a measurement).
    static bool RunUntil(const std::function<bool()>& rDone, uint32_t nGuardMs = 10000) {
        struct Guard {
            bool bFired = false;
            static int32_t Fire(void* pInst, void*) {
                static_cast<Guard*>(pInst)->bFired = true;
                return 0;
            }
        } aGuard;
        Timer aTimer;
        aTimer.SetTimeout(nGuardMs);
        aTimer.SetTimeoutHdl(Link(&aGuard, &Guard::Fire));
        aTimer.Start();
        while (!rDone()) {
            if (aGuard.bFired)
                return false;
            Application::Yield(true);
        }
        return true;
    }

    std::string WindowId() const {
        std::string aId = RunCommand("xdotool search --name '^" + maTitle + "$' 2>/dev/null");
        return aId.substr(0, aId.find('\n'));
    }

    // The composed client area expected on the screen.
    std::vector<uint32_t> Expected() const {
        std::vector<uint32_t> aPixels;
        mpWindow->Compose(aPixels);
        return aPixels;
    }

    // Compares the screen at rGeo, zoomed by nScale, with the composed client area; returns the number
    // of differing screen pixels and describes the first.
    static int CountMismatches(const Bitmap& rShot, const XGeometry& rGeo, int32_t nScale,
                               const std::vector<uint32_t>& rExpected, std::string& rFirst) {
        int nBad = 0;
        for (int32_t y = 0; y < kClientH * nScale; ++y) {
            for (int32_t x = 0; x < kClientW * nScale; ++x) {
                const uint32_t nWant = rExpected[size_t(y / nScale) * kClientW + x / nScale];
                const uint32_t nGot = rShot.GetPixel(rGeo.nX + x, rGeo.nY + y);
                if (nWant != nGot && nBad++ == 0) {
                    char aBuf[128];
                    std::snprintf(aBuf, sizeof(aBuf),
                                  "screen pixel (%d, %d) of the client: expected %06X, got %06X", x, y, nWant,
                                  nGot);
                    rFirst = aBuf;
                }
            }
        }
        return nBad;
    }

    std::unique_ptr<SdlBackend> mpBackend;
    std::unique_ptr<ProbeWindow> mpWindow;
    std::unique_ptr<Window> mpChild;
    std::string maTitle;
};

TEST_F(SdlWindowTest, ZoomOneShowsTheClientAreaPixelForPixel) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl zoom 1"));
    ASSERT_EQ(mpBackend->GetScale(), 1);
    const XGeometry aGeo = QueryGeometry("-name '" + maTitle + "'");
    EXPECT_EQ(aGeo.nWidth, 640);
    EXPECT_EQ(aGeo.nHeight, 480);
    int32_t nL, nT, nR, nB;
    mpWindow->GetBorder(nL, nT, nR, nB);
    EXPECT_EQ(aGeo.nX, kOuterPos.X() + nL) << "client area left of the frame position";
    EXPECT_EQ(aGeo.nY, kOuterPos.Y() + nT) << "client area below the frame position";
    EXPECT_EQ(mpWindow->GetOutputSizePixel(), Size(640, 480));

    const std::vector<uint32_t> aExpected = Expected();
    ASSERT_EQ(aExpected[size_t(kChildPos.Y()) * kClientW + kChildPos.X()], kChildColor)
        << "child not composed";
    const Bitmap aShot = Screenshot("sdl-zoom1.png");
    ASSERT_FALSE(aShot.IsEmpty());
    std::string aFirst;
    EXPECT_EQ(CountMismatches(aShot, aGeo, 1, aExpected, aFirst), 0) << aFirst;
    EXPECT_EQ(aShot.GetPixel(aGeo.nX - 1, aGeo.nY - 1), 0x000000u)
        << "the screen around the window stays black";
}

TEST_F(SdlWindowTest, AutomaticZoomDoublesEveryPixelAndMapsThePointerBack) {
    ASSERT_NO_FATAL_FAILURE(Open(0, "quorvan sdl zoom auto"));
    // 1600 x 1200 holds 640 x 480 twice, with room for a frame; three times would not fit.
    ASSERT_EQ(mpBackend->GetScale(), 2);
    const XGeometry aGeo = QueryGeometry("-name '" + maTitle + "'");
    EXPECT_EQ(aGeo.nWidth, 1280);
    EXPECT_EQ(aGeo.nHeight, 960);
    EXPECT_EQ(mpWindow->GetOutputSizePixel(), Size(640, 480)) << "the toolkit keeps its client size";
    int32_t nL, nT, nR, nB;
    mpWindow->GetBorder(nL, nT, nR, nB);
    EXPECT_EQ(aGeo.nX, kOuterPos.X() * 2 + nL) << "frame position in zoomed screen coordinates";
    EXPECT_EQ(aGeo.nY, kOuterPos.Y() * 2 + nT);

    const Bitmap aShot = Screenshot("sdl-zoom2.png");
    ASSERT_FALSE(aShot.IsEmpty());
    std::string aFirst;
    EXPECT_EQ(CountMismatches(aShot, aGeo, 2, Expected(), aFirst), 0) << aFirst;

    // Pointer positions on the screen, relative to the client area's corner, and where they land.
    struct MoveCase {
        int nDx, nDy;
        Point aClient;
    };
    const MoveCase kMoves[] = {
        {0, 0, Point(0, 0)},        {1, 1, Point(0, 0)},          {2, 3, Point(1, 1)},
        {201, 101, Point(100, 50)}, {1279, 959, Point(639, 479)}, {700, 20, Point(350, 10)},
    };
    for (const MoveCase& rCase : kMoves) {
        Xdotool("mousemove " + std::to_string(aGeo.nX + rCase.nDx) + " " +
                std::to_string(aGeo.nY + rCase.nDy));
        const bool bGot = RunUntil(
            [&] { return !mpWindow->maMoves.empty() && mpWindow->maMoves.back().aPos == rCase.aClient; },
            3000);
        const Point aLast = mpWindow->maMoves.empty() ? Point(-999, -999) : mpWindow->maMoves.back().aPos;
        EXPECT_TRUE(bGot) << "screen offset (" << rCase.nDx << ", " << rCase.nDy << "): expected client ("
                          << rCase.aClient.X() << ", " << rCase.aClient.Y() << "), last move at ("
                          << aLast.X() << ", " << aLast.Y() << ")";
    }

    // Buttons: each press and release at the mapped position with the button that changed; a move with
    // a button held carries it.
    const std::string aAt = std::to_string(aGeo.nX + 201) + " " + std::to_string(aGeo.nY + 101);
    Xdotool("mousemove " + aAt + " click 1 click 3 mousedown 1 mousemove_relative 4 6 mouseup 1");
    ASSERT_TRUE(RunUntil([&] { return mpWindow->maUps.size() >= 3; }))
        << "got " << mpWindow->maUps.size() << " releases";
    ASSERT_EQ(mpWindow->maDowns.size(), 3u);
    const uint16_t kButtons[] = {MOUSE_LEFT, MOUSE_RIGHT, MOUSE_LEFT};
    const Point kDownAt[] = {Point(100, 50), Point(100, 50), Point(100, 50)};
    const Point kUpAt[] = {Point(100, 50), Point(100, 50), Point(102, 53)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mpWindow->maDowns[i].nButtons, kButtons[i]) << "press " << i;
        EXPECT_EQ(mpWindow->maDowns[i].aPos, kDownAt[i]) << "press " << i;
        EXPECT_EQ(mpWindow->maUps[i].nButtons, kButtons[i]) << "release " << i;
        EXPECT_EQ(mpWindow->maUps[i].aPos, kUpAt[i]) << "release " << i;
    }
    const MouseRecord& rDrag = mpWindow->maMoves.back();
    EXPECT_EQ(rDrag.aPos, Point(102, 53));
    EXPECT_EQ(rDrag.nButtons, MOUSE_LEFT) << "a move with the left button held";
}

TEST_F(SdlWindowTest, KeysArriveAsToolkitCodes) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl keys"));
    const std::string aId = WindowId();
    ASSERT_FALSE(aId.empty()) << "xdotool found no window named " << maTitle;
    Xdotool("windowfocus --sync " + aId);
    struct KeyCase {
        const char* pName;
        uint16_t nCode; // 0: the backend keeps the key
    };
    const KeyCase kKeys[] = {
        {"a", 512},
        {"shift+a", 512 | 0x1000},
        {"l", 523},
        {"p", 527},
        {"7", 263},
        {"Left", 1026},
        {"Right", 1027},
        {"Up", 1025},
        {"Down", 1024},
        {"Return", 1280},
        {"KP_Enter", 1280},
        {"Escape", 1281},
        {"Tab", 1282},
        {"BackSpace", 1283},
        {"space", 1284},
        {"plus", 1287},
        {"KP_Add", 1287},
        {"minus", 1288},
        {"KP_Subtract", 1288},
        {"ctrl+Right", 1027 | 0x2000},
        {"alt+space", 1284 | 0x4000},
        {"F11", 0},
        {"b", 513},
        {"F11", 0},
        {"F1", 768},
    };
    std::string aArgs = "key --delay 10";
    for (const KeyCase& rKey : kKeys)
        aArgs += std::string(" ") + rKey.pName;
    Xdotool(aArgs);
    std::vector<uint16_t> aWant;
    std::string aNames;
    for (const KeyCase& rKey : kKeys) {
        if (rKey.nCode != 0) {
            aWant.push_back(rKey.nCode);
            aNames += std::string(" ") + rKey.pName;
        }
    }
    ASSERT_TRUE(RunUntil([&] { return mpWindow->maKeys.size() >= aWant.size(); }))
        << "expected " << aWant.size() << " keys, got " << mpWindow->maKeys.size();
    EXPECT_EQ(mpWindow->maKeys, aWant) << "keys sent:" << aNames << " (F11 toggles fullscreen and is kept)";

    // Holding a key repeats it.
    mpWindow->maKeys.clear();
    Xdotool("keydown Right");
    const bool bRepeated = RunUntil([&] { return mpWindow->maKeys.size() >= 3; });
    Xdotool("keyup Right");
    EXPECT_TRUE(bRepeated) << "expected repeats of a held key, got " << mpWindow->maKeys.size() << " presses";
    for (uint16_t nCode : mpWindow->maKeys)
        EXPECT_EQ(nCode, 1027);
}

TEST_F(SdlWindowTest, PointerStyle28IsTheHandAndEveryOtherTheArrow) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl pointer"));
    const XGeometry aGeo = QueryGeometry("-name '" + maTitle + "'");
    Xdotool("mousemove " + std::to_string(aGeo.nX + 100) + " " + std::to_string(aGeo.nY + 100));
    ASSERT_TRUE(RunUntil([&] { return !mpWindow->maMoves.empty(); }))
        << "the pointer never entered the window";
    SDL_Cursor* pArrow = SDL_GetCursor();
    ASSERT_NE(pArrow, nullptr);
    struct PointerCase {
        uint16_t nStyle;
        bool bHand;
    };
    const PointerCase kCases[] = {{28, true}, {0, false}, {28, true}, {5, false}, {27, false}, {29, false}};
    for (const PointerCase& rCase : kCases) {
        mpWindow->SetPointer(Pointer(rCase.nStyle));
        if (rCase.bHand)
            EXPECT_NE(SDL_GetCursor(), pArrow) << "style " << rCase.nStyle << ": expected the hand";
        else
            EXPECT_EQ(SDL_GetCursor(), pArrow) << "style " << rCase.nStyle << ": expected the arrow";
    }
}

TEST_F(SdlWindowTest, TheFramesCloseRequestAsksTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl close"));
    ASSERT_TRUE(XRequestClose(maTitle.c_str())) << "no X window named " << maTitle;
    EXPECT_TRUE(RunUntil([&] { return mpWindow->mnCloses == 1; }))
        << "expected one Close, got " << mpWindow->mnCloses;
}

TEST(SdlWaitTest, WaitsUntilTheDeadlineAndStopsOnSignals) {
    std::string aError;
    std::unique_ptr<SdlBackend> pBackend = SdlBackend::Create(SdlBackend::Options(), aError);
    ASSERT_TRUE(pBackend) << aError;
    EXPECT_EQ(SdlBackend::Create(SdlBackend::Options(), aError), nullptr) << "a second backend at once";
    EXPECT_FALSE(aError.empty());
    std::vector<BackendEvent> aEvents;
    for (uint64_t nAhead : {0, 1, 2, 7, 20}) {
        const uint64_t nDeadline = pBackend->GetMonotonicMs() + nAhead;
        EXPECT_TRUE(pBackend->WaitEvents(nDeadline, aEvents));
        EXPECT_GE(pBackend->GetMonotonicMs(), nDeadline)
            << "returned before a deadline " << nAhead << " ms ahead";
    }
    EXPECT_TRUE(aEvents.empty());

    // A stop signal, even one raised before the wait, ends a wait that has no deadline.
    raise(SIGTERM);
    EXPECT_FALSE(pBackend->WaitEvents(UINT64_MAX, aEvents));
    pBackend.reset();
    pBackend = SdlBackend::Create(SdlBackend::Options(), aError);
    ASSERT_TRUE(pBackend) << aError;
    raise(SIGINT);
    EXPECT_FALSE(pBackend->WaitEvents(UINT64_MAX, aEvents)) << "SIGINT";
}

} // namespace
