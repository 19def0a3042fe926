#pragma once
// What the real-window tests share: a probe window that paints a pattern and records its input, a box
// over it, the X stacking and id helpers, and the fixture that opens the probe through the SDL backend
// and compares the screen with its composed client area. The tests run twice: on a bare server (frames
// have no borders, and the backend makes fullscreen itself) and under openbox (QUORVAN_TEST_WM).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "src/WindowInternal.h"
#include "support/ToolkitPrint.h"
#include "toolkit/Application.h"
#include "toolkit/Bitmap.h"
#include "toolkit/FloatingWindow.h"
#include "toolkit/Timer.h"
#include "toolkit/ToolkitObserver.h"
#include "toolkit/Wallpaper.h"
#include "toolkit/Window.h"

// A pattern in which every pixel differs from its neighbours, so that a shift or a wrong zoom shows.
inline uint32_t PatternAt(int32_t nX, int32_t nY) {
    return (uint32_t((nX * 7) & 0xFF) << 16) | (uint32_t((nY * 5) & 0xFF) << 8) | uint32_t((nX ^ nY) & 0xFF);
}

struct MouseRecord {
    Point aPos;
    uint16_t nButtons;
};

// A pixel of its own colour over the pattern.
struct Mark {
    Point aAt;
    uint32_t nColor;
};

// A top-level window that paints the pattern, with its marks over it, and records the input it gets.
class ProbeWindow : public Window {
public:
    ProbeWindow() : Window(nullptr, WB_MOVEABLE | WB_CLOSEABLE) {}
    void Paint(const Rectangle&) override {
        const Size aSize = GetOutputSizePixel();
        uint32_t* pPixels = GetPixelData();
        for (int32_t y = 0; y < aSize.Height(); ++y)
            for (int32_t x = 0; x < aSize.Width(); ++x)
                pPixels[size_t(y) * aSize.Width() + x] = PatternAt(x, y);
        for (const Mark& rMark : maMarks) {
            if (rMark.aAt.X() >= 0 && rMark.aAt.X() < aSize.Width() && rMark.aAt.Y() >= 0 &&
                rMark.aAt.Y() < aSize.Height())
                pPixels[size_t(rMark.aAt.Y()) * aSize.Width() + rMark.aAt.X()] = rMark.nColor;
        }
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

    std::vector<Mark> maMarks;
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

// What is written on stderr from its making to Take.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        mpFile = std::tmpfile();
        mnSaved = dup(fileno(stderr));
        if (mpFile)
            dup2(fileno(mpFile), fileno(stderr));
    }
    ~StderrCapture() { Take(); }
    std::string Take() {
        if (mnSaved < 0)
            return maText;
        std::fflush(stderr);
        dup2(mnSaved, fileno(stderr));
        close(mnSaved);
        mnSaved = -1;
        if (!mpFile)
            return maText;
        std::rewind(mpFile);
        for (int c; (c = std::fgetc(mpFile)) != EOF;)
            maText += char(c);
        std::fclose(mpFile);
        mpFile = nullptr;
        return maText;
    }

private:
    FILE* mpFile = nullptr;
    int mnSaved = -1;
    std::string maText;
};

inline unsigned long ParseId(const std::string& rId) {
    return rId.empty() ? 0 : std::stoul(rId);
}

inline bool Contains(const std::vector<std::string>& rList, const std::string& rItem) {
    return std::find(rList.begin(), rList.end(), rItem) != rList.end();
}

// The place of a window in the stacking order, counted from the bottom; -1 when it is not listed.
inline int StackPlace(unsigned long nWindow) {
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
        ASSERT_TRUE(RunUntil([this] { return !WindowInternal::NeedsPresent(*mpWindow); }))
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
