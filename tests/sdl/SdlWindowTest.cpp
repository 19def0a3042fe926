// Toolkit windows shown through the SDL backend on a real X server (the test's own Xvfb, 1600 x 1200),
// run twice: on a bare server (frames have no borders, and the backend makes fullscreen itself) and under
// openbox (QUORVAN_TEST_WM): the client area on the screen, its pixels, pointer and key input, the frame's
// close request, boxes as dialogs of their window, the picture after fullscreen toggles and resizes, and
// waiting.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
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
#include "toolkit/FloatingWindow.h"
#include "toolkit/Timer.h"
#include "toolkit/ToolkitObserver.h"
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

// A box over the probe window, as a message box is: a top-level window with the probe as its parent.
// It records the keys it gets and whether each was already down.
class ProbeBox : public FloatingWindow {
public:
    ProbeBox(Window* pParent, const char* pTitle) : FloatingWindow(pParent, WB_MOVEABLE | WB_CLOSEABLE) {
        SetText(String(pTitle));
        SetBackground(Wallpaper(Color(0xE4E4E4)));
        int32_t nL, nT, nR, nB;
        GetBorder(nL, nT, nR, nB);
        SetPosSizePixel(0, 0, 200 + nL + nR, 80 + nT + nB, POSSIZE_POSSIZE);
    }
    void KeyInput(const KeyEvent& rEvent) override {
        maKeys.push_back({rEvent.GetCode(), rEvent.IsRepeat()});
    }
    struct Key {
        uint16_t nCode;
        bool bRepeat;
    };
    std::vector<Key> maKeys;
};

unsigned long ParseId(const std::string& rId) {
    return rId.empty() ? 0 : std::stoul(rId);
}

bool Contains(const std::vector<std::string>& rList, const std::string& rItem) {
    return std::find(rList.begin(), rList.end(), rItem) != rList.end();
}

// The place of a window in the stacking order, counted from the bottom; -1 when it is not listed.
int StackPlace(unsigned long nWindow) {
    const std::vector<unsigned long> aOrder = XStackingOrder();
    const auto it = std::find(aOrder.begin(), aOrder.end(), nWindow);
    return it == aOrder.end() ? -1 : int(it - aOrder.begin());
}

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

    std::string WindowId() const { return IdOf(maTitle); }
    static std::string IdOf(const std::string& rTitle) {
        std::string aId = RunCommand("xdotool search --name '^" + rTitle + "$' 2>/dev/null");
        return aId.substr(0, aId.find('\n'));
    }

    // Runs the loop for nMs, as a paused game does: nothing new is drawn.
    static void Idle(uint32_t nMs) {
        bool bDone = false;
        struct Stop {
            static int32_t Fire(void* p, void*) {
                *static_cast<bool*>(p) = true;
                return 0;
            }
        };
        Timer aTimer;
        aTimer.SetTimeout(nMs);
        aTimer.SetTimeoutHdl(Link(&bDone, &Stop::Fire));
        aTimer.Start();
        while (!bDone)
            Application::Yield(true);
    }

    // Waits until the screen shows the composed client area at the zoom and place that the window's
    // current size gives (the largest integer zoom that fits, centred); false, with the last mismatch
    // described in rWhy, when that did not happen within two seconds. Looks again every 100 ms while
    // the loop runs.
    bool ScreenShowsThePicture(const std::string& rShotName, std::string& rWhy) {
        for (int nTry = 0; nTry < 20; ++nTry) {
            Idle(100);
            const XGeometry aGeo = QueryGeometry("-id " + WindowId());
            const SdlBackend::Viewport aView =
                SdlBackend::FitViewport(Size(aGeo.nWidth, aGeo.nHeight), Size(kClientW, kClientH));
            XGeometry aPicture = aGeo;
            aPicture.nX += aView.nX;
            aPicture.nY += aView.nY;
            const Bitmap aShot = Screenshot(rShotName);
            if (aShot.IsEmpty())
                return false;
            std::string aFirst;
            const int nBad = CountMismatches(aShot, aPicture, aView.nScale, Expected(), aFirst);
            // The bars around the picture are black.
            const bool bBars = aView.nX == 0 || aShot.GetPixel(aGeo.nX, aGeo.nY) == 0x000000u;
            if (nBad == 0 && bBars)
                return true;
            rWhy = "window " + std::to_string(aGeo.nWidth) + " x " + std::to_string(aGeo.nHeight) +
                   ", zoom " + std::to_string(aView.nScale) + ": " + std::to_string(nBad) +
                   " pixels differ; " + aFirst +
                   (bBars ? "" : "; the bar at the window's corner is not black");
        }
        return false;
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
    if (WindowManager().empty()) {
        EXPECT_EQ(aShot.GetPixel(aGeo.nX - 1, aGeo.nY - 1), 0x000000u)
            << "the screen around the window stays black";
    }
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
    // A window manager keeps some keys for itself (openbox: alt+space opens its window menu).
    auto Sent = [](const KeyCase& rKey) {
        return WindowManager().empty() || std::string(rKey.pName) != "alt+space";
    };
    std::string aArgs = "key --delay 10";
    for (const KeyCase& rKey : kKeys)
        if (Sent(rKey))
            aArgs += std::string(" ") + rKey.pName;
    Xdotool(aArgs);
    std::vector<uint16_t> aWant;
    std::string aNames;
    for (const KeyCase& rKey : kKeys) {
        if (rKey.nCode != 0 && Sent(rKey)) {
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

TEST_F(SdlWindowTest, ABoxIsADialogOfItsWindowCentredOverItAndKeptAboveIt) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl owner"));
    const char* const kBoxTitle = "quorvan sdl dialog";
    ProbeBox aBox(mpWindow.get(), kBoxTitle);
    aBox.Show();
    aBox.GrabFocus();
    ASSERT_TRUE(RunUntil([&] { return !aBox.ImplNeedsPresent() && !IdOf(kBoxTitle).empty(); }));
    Idle(200);
    const unsigned long nGame = ParseId(WindowId()), nBox = ParseId(IdOf(kBoxTitle));
    ASSERT_NE(nGame, 0u);
    ASSERT_NE(nBox, 0u);

    EXPECT_EQ(XTransientFor(nBox), nGame) << "WM_TRANSIENT_FOR of the box";
    EXPECT_TRUE(Contains(XAtomProperty(nBox, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_FALSE(Contains(XAtomProperty(nGame, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_TRUE(Contains(XAtomProperty(nBox, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"))
        << "no taskbar entry of its own";

    const XGeometry aGame = QueryGeometry("-id " + std::to_string(nGame));
    const XGeometry aDialog = QueryGeometry("-id " + std::to_string(nBox));
    EXPECT_NEAR(aDialog.nX + aDialog.nWidth / 2, aGame.nX + aGame.nWidth / 2, 1) << "centred across";
    EXPECT_NEAR(aDialog.nY + aDialog.nHeight / 2, aGame.nY + aGame.nHeight / 2, 1) << "centred down";

    // A click on the game window, beside the box: the box stays above it and gets the keyboard again.
    auto BoxOnTopWithTheKeyboard = [&] {
        const int nBoxAt = StackPlace(nBox), nGameAt = StackPlace(nGame);
        return nBoxAt > nGameAt && nGameAt >= 0 && XFocusWindow() == nBox;
    };
    ASSERT_TRUE(RunUntil(BoxOnTopWithTheKeyboard, 3000)) << "the box did not get the keyboard when shown";
    for (int i = 0; i < 3; ++i) {
        Xdotool("mousemove " + std::to_string(aGame.nX + 20 + 40 * i) + " " + std::to_string(aGame.nY + 30) +
                " click 1");
        Idle(300);
        EXPECT_TRUE(RunUntil(BoxOnTopWithTheKeyboard, 3000))
            << "after click " << i << " on the game window: box at " << StackPlace(nBox) << ", game at "
            << StackPlace(nGame) << " in the stacking order; focus on " << XFocusWindow() << " (box " << nBox
            << ")";
    }
    Screenshot("sdl-box-after-clicks.png");

    // Keys pressed in the box: F11 toggles the game window, Ctrl+Q asks the game window to close.
    Xdotool("key F11");
    Idle(500);
    EXPECT_TRUE(RunUntil(BoxOnTopWithTheKeyboard, 3000)) << "the box went under the fullscreen window";
    Screenshot("sdl-box-fullscreen.png");
    const XGeometry aFull = QueryGeometry("-id " + std::to_string(nGame));
    EXPECT_EQ(aFull.nWidth, 1600) << "the game window went fullscreen";
    const XGeometry aOver = QueryGeometry("-id " + std::to_string(nBox));
    EXPECT_NEAR(aOver.nX + aOver.nWidth / 2, 800, 1) << "the box is centred over the fullscreen window";
    Xdotool("key F11");
    Idle(500);
    EXPECT_TRUE(RunUntil(BoxOnTopWithTheKeyboard, 3000));
    const size_t nKeysBefore = aBox.maKeys.size();
    Xdotool("key ctrl+q");
    EXPECT_TRUE(RunUntil([&] { return mpWindow->mnCloses == 1; }, 3000))
        << "Ctrl+Q in the box asks the game window to close";
    EXPECT_EQ(aBox.maKeys.size(), nKeysBefore) << "Ctrl+Q is no key for the box";
}

// The WM_STATE of a client window as xprop names it ("Normal", "Iconic"); empty when it has none.
std::string WmState(unsigned long nWindow) {
    const std::string aOut = RunCommand("xprop -id " + std::to_string(nWindow) + " WM_STATE 2>/dev/null");
    const std::string kKey = "window state: ";
    const size_t nAt = aOut.find(kKey);
    if (nAt == std::string::npos)
        return "";
    const size_t nFrom = nAt + kKey.size();
    return aOut.substr(nFrom, aOut.find('\n', nFrom) - nFrom);
}

// Minimising a box (a window manager may offer the button although the box asks for none) or its
// window while the box runs hides neither: the game would wait for a box nobody can reach. Both come
// back at once, the box above the window with the keyboard and its picture drawn again.
TEST_F(SdlWindowTest, AMinimisedBoxAndItsWindowComeBackAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl minimise owner"));
    const char* const kBoxTitle = "quorvan sdl minimise box";
    ProbeBox aBox(mpWindow.get(), kBoxTitle);
    aBox.Show();
    aBox.GrabFocus();
    ASSERT_TRUE(RunUntil([&] { return !aBox.ImplNeedsPresent() && !IdOf(kBoxTitle).empty(); }));
    Idle(200);
    const unsigned long nGame = ParseId(WindowId()), nBox = ParseId(IdOf(kBoxTitle));
    ASSERT_NE(nGame, 0u);
    ASSERT_NE(nBox, 0u);
    const bool bNoWm = WindowManager().empty();
    auto BackOnTopWithTheKeyboard = [&] {
        const int nBoxAt = StackPlace(nBox), nGameAt = StackPlace(nGame);
        // Without a window manager nobody minimises, and nobody sets WM_STATE.
        const bool bNormal = bNoWm || (WmState(nBox) == "Normal" && WmState(nGame) == "Normal");
        return bNormal && nBoxAt > nGameAt && nGameAt >= 0 && XFocusWindow() == nBox;
    };
    ASSERT_TRUE(RunUntil(BackOnTopWithTheKeyboard, 3000)) << "the box did not get the keyboard when shown";
    std::vector<uint32_t> aBoxPicture;
    aBox.Compose(aBoxPicture);
    const Size aBoxSize = aBox.GetOutputSizePixel();

    // Hidden and shown again by the window manager: minimised (each window), or on another desktop
    // for a while.
    const std::string aBoxId = std::to_string(nBox), aGameId = std::to_string(nGame);
    const struct {
        const char* pWhich;
        std::string aCommand;
    } aCases[] = {{"box", "windowminimize " + aBoxId},
                  {"game", "windowminimize " + aGameId},
                  {"desktop", "set_num_desktops 2 set_desktop 1 sleep 0.5 set_desktop 0"}};
    for (const auto& rCase : aCases) {
        SCOPED_TRACE(std::string("minimised: ") + rCase.pWhich);
        if (bNoWm && rCase.aCommand.find("desktop") != std::string::npos)
            continue;
        Xdotool(rCase.aCommand);
        EXPECT_TRUE(RunUntil(BackOnTopWithTheKeyboard, 3000))
            << "box " << WmState(nBox) << " at " << StackPlace(nBox) << ", game " << WmState(nGame) << " at "
            << StackPlace(nGame) << " in the stacking order; focus on " << XFocusWindow() << " (box " << nBox
            << ")";
        // Its picture is there again without any input: nothing moves the pointer meanwhile.
        bool bDrawn = false;
        std::string aFirst;
        for (int nTry = 0; nTry < 20 && !bDrawn; ++nTry) {
            Idle(100);
            const XGeometry aGeo = QueryGeometry("-id " + std::to_string(nBox));
            const Bitmap aShot = Screenshot(std::string("sdl-minimised-") + rCase.pWhich + ".png");
            const Size aShotSize = aShot.GetSizePixel();
            if (aGeo.nX < 0 || aGeo.nY < 0 || aGeo.nX + aBoxSize.Width() > aShotSize.Width() ||
                aGeo.nY + aBoxSize.Height() > aShotSize.Height()) {
                aFirst = "the box is not on the screen";
                continue;
            }
            int nBad = 0;
            for (int32_t y = 0; y < aBoxSize.Height(); ++y) {
                for (int32_t x = 0; x < aBoxSize.Width(); ++x) {
                    const uint32_t nWant = aBoxPicture[size_t(y) * size_t(aBoxSize.Width()) + size_t(x)];
                    const uint32_t nGot = aShot.GetPixel(aGeo.nX + x, aGeo.nY + y);
                    if (nWant != nGot && nBad++ == 0) {
                        char aBuf[128];
                        std::snprintf(aBuf, sizeof(aBuf), "box pixel (%d, %d): expected %06X, got %06X", x, y,
                                      nWant, nGot);
                        aFirst = aBuf;
                    }
                }
            }
            bDrawn = nBad == 0;
        }
        EXPECT_TRUE(bDrawn) << "the box's picture is not on the screen: " << aFirst;
    }
    const size_t nKeysBefore = aBox.maKeys.size();
    Xdotool("key Return");
    EXPECT_TRUE(RunUntil([&] { return aBox.maKeys.size() > nKeysBefore; }, 3000)) << "keys reach the box";
}

TEST_F(SdlWindowTest, CtrlQAsksTheWindowToCloseAsItsFrameDoes) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl ctrl q"));
    Xdotool("windowfocus --sync " + WindowId());
    Xdotool("key q ctrl+q");
    EXPECT_TRUE(RunUntil([&] { return mpWindow->mnCloses == 1; }, 3000));
    EXPECT_EQ(mpWindow->maKeys, std::vector<uint16_t>{523 + 5}) << "q alone is a key; Ctrl+Q is not";
}

TEST_F(SdlWindowTest, AKeyHeldWhenABoxOpensStaysHeldForTheBox) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "quorvan sdl held key"));
    Xdotool("windowfocus --sync " + WindowId());
    ProbeBox aBox(mpWindow.get(), "quorvan sdl held box");
    Xdotool("keydown space");
    const bool bGameGotIt = RunUntil([&] { return mpWindow->maKeys.size() >= 2; }, 3000);
    aBox.Show();
    aBox.GrabFocus();
    const bool bBoxGotRepeats = RunUntil([&] { return aBox.maKeys.size() >= 3; }, 3000);
    Xdotool("keyup space");
    ASSERT_TRUE(bGameGotIt) << "the game window got no space";
    ASSERT_TRUE(bBoxGotRepeats) << "the box got " << aBox.maKeys.size() << " presses of the held space";
    for (size_t i = 0; i < aBox.maKeys.size(); ++i) {
        EXPECT_EQ(aBox.maKeys[i].nCode, 1284);
        EXPECT_TRUE(aBox.maKeys[i].bRepeat) << "press " << i << " of a space held since before the box";
    }
    aBox.maKeys.clear();
    Idle(100);
    Xdotool("key space");
    ASSERT_TRUE(RunUntil([&] { return !aBox.maKeys.empty(); }, 3000));
    EXPECT_FALSE(aBox.maKeys.front().bRepeat) << "a new press after the release";
}

// The picture after fullscreen toggles and resizes: the same composed client area at the zoom that the
// window's size gives, also when nothing is drawn after the change (a paused game) and while the
// window is drawn anew all the time (a game in play).
class SdlPictureTest : public SdlWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SdlPictureTest, FollowsTheWindowThroughFullscreenAndResizes) {
    const bool bPlaying = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(0, bPlaying ? "quorvan sdl picture playing" : "quorvan sdl picture idle"));
    ASSERT_EQ(mpBackend->GetScale(), 2);
    const std::string aId = WindowId();
    const std::string aTag = bPlaying ? "playing" : "idle";
    // In play, the child moves every 20 ms, and every move shows at the next present.
    int32_t nStep = 0;
    struct Mover {
        SdlWindowTest* pTest;
        Window* pChild;
        int32_t* pStep;
        static int32_t Fire(void* p, void* pTimer) {
            auto* pSelf = static_cast<Mover*>(p);
            ++*pSelf->pStep;
            pSelf->pChild->SetPosSizePixel(300 + (*pSelf->pStep % 50), 300, 0, 0, POSSIZE_POS);
            static_cast<Timer*>(pTimer)->Start();
            return 0;
        }
    } aMover{this, mpChild.get(), &nStep};
    Timer aPlay;
    aPlay.SetTimeout(20);
    aPlay.SetTimeoutHdl(Link(&aMover, &Mover::Fire));
    auto Settle = [&] {
        // A game in play draws through the change; then it pauses and the screen must hold the last
        // picture.
        if (bPlaying) {
            aPlay.Start();
            Idle(400);
            aPlay.Stop();
        }
    };
    // The loop presents nothing while idle: what the screen shows after a change, the backend drew on
    // its own, without waking the loop.
    struct PresentCounter : ToolkitObserver {
        void OnPresent(const Window& rWindow) override { nPresents += &rWindow == pWindow; }
        const Window* pWindow = nullptr;
        int nPresents = 0;
    } aCounter;
    aCounter.pWindow = mpWindow.get();
    Application::SetObserver(&aCounter);
    std::string aWhy;
    Xdotool("windowfocus --sync " + aId);

    Xdotool("key F11");
    Settle();
    EXPECT_TRUE(ScreenShowsThePicture("sdl-" + aTag + "-fullscreen.png", aWhy)) << "fullscreen: " << aWhy;
    EXPECT_EQ(QueryGeometry("-id " + aId).nWidth, 1600) << "fullscreen covers the screen";
    Xdotool("key F11");
    Settle();
    EXPECT_TRUE(ScreenShowsThePicture("sdl-" + aTag + "-windowed.png", aWhy)) << "back to windowed: " << aWhy;
    EXPECT_EQ(QueryGeometry("-id " + aId).nWidth, 1280);

    // Resized by the user: zoom 1 with bars, then zoom 2 with bars; the pointer maps back exactly.
    struct SizeCase {
        int nW, nH;
        int32_t nScale;
    };
    for (const SizeCase& rCase : {SizeCase{1000, 700, 1}, SizeCase{1300, 1000, 2}, SizeCase{1280, 960, 2}}) {
        SCOPED_TRACE(std::to_string(rCase.nW) + " x " + std::to_string(rCase.nH));
        Xdotool("windowsize " + aId + " " + std::to_string(rCase.nW) + " " + std::to_string(rCase.nH));
        ASSERT_TRUE(RunUntil(
            [&] {
                const XGeometry aGeo = QueryGeometry("-id " + aId);
                return aGeo.nWidth == rCase.nW && aGeo.nHeight == rCase.nH;
            },
            5000))
            << "the window was not resized";
        Settle();
        EXPECT_TRUE(ScreenShowsThePicture("sdl-" + aTag + "-" + std::to_string(rCase.nW) + ".png", aWhy))
            << aWhy;
        const XGeometry aGeo = QueryGeometry("-id " + aId);
        const SdlBackend::Viewport aView =
            SdlBackend::FitViewport(Size(aGeo.nWidth, aGeo.nHeight), Size(kClientW, kClientH));
        EXPECT_EQ(aView.nScale, rCase.nScale);
        const Point kClientAt[] = {Point(0, 0), Point(100, 50), Point(639, 479)};
        for (const Point& rAt : kClientAt) {
            Xdotool("mousemove " + std::to_string(aGeo.nX + aView.nX + rAt.X() * aView.nScale) + " " +
                    std::to_string(aGeo.nY + aView.nY + rAt.Y() * aView.nScale + aView.nScale - 1));
            EXPECT_TRUE(RunUntil(
                [&] {
                    return !mpWindow->maMoves.empty() &&
                           mpWindow->maMoves.back().aPos == Point(rAt.X(), rAt.Y());
                },
                3000))
                << "pointer over client (" << rAt.X() << ", " << rAt.Y() << ")";
        }
    }

    // A window over the picture goes away again: the uncovered part shows the picture.
    ProbeBox aCover(mpWindow.get(), "quorvan sdl cover");
    aCover.Show();
    ASSERT_TRUE(RunUntil([&] { return !aCover.ImplNeedsPresent(); }));
    Idle(200);
    aCover.Hide();
    EXPECT_TRUE(ScreenShowsThePicture("sdl-" + aTag + "-uncovered.png", aWhy)) << "uncovered: " << aWhy;
    Application::SetObserver(nullptr);
    if (!bPlaying) {
        EXPECT_EQ(aCounter.nPresents, 0) << "idle, the loop presented the window";
    }
}

INSTANTIATE_TEST_SUITE_P(IdleAndPlaying, SdlPictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& rInfo) {
                             return rInfo.param ? "Playing" : "Idle";
                         });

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
