// A box opens whole: frames of the screen grabbed every few ms while a message box opens over its window
// show the box either not at all or whole (its picture in its frame, at its place), and, once it shows,
// the window around it in the state it holds for the box's run, never as it was before.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SdlWindowFixture.h"
#include "XFrameGrabber.h"
#include "toolkit/Brush.h"
#include "toolkit/MessBox.h"

namespace {

// A play field as the game has one: a pattern drawn at each repaint, until a box runs; then it draws
// nothing and its background (if it has one) shows.
class FieldWindow : public Window {
public:
    FieldWindow() : Window(nullptr, WB_MOVEABLE | WB_CLOSEABLE) { SetBackground(); }
    void Paint(const Rectangle&) override {
        if (mbBoxRuns)
            return;
        const Size aSize = GetOutputSizePixel();
        uint32_t* pPixels = GetPixelData();
        for (int32_t y = 0; y < aSize.Height(); ++y)
            for (int32_t x = 0; x < aSize.Width(); ++x)
                pPixels[size_t(y) * aSize.Width() + x] = PatternAt(x, y);
    }
    bool mbBoxRuns = false;
};

// What the window does as its box opens.
struct Opening {
    const char* pName;
    // Like a pilot's box: the window stays as it is. Like a box between levels: a status line over it
    // shows a new count just before the box, the window gets a solid background for the box's run, and
    // a frame timer keeps asking it to repaint meanwhile.
    bool bBetweenLevels;
    int32_t nScale; // the zoom of both windows
};

constexpr uint32_t kStatusBefore = 0x208020, kStatusAfter = 0x2020C0, kFieldDuringBox = 0xFFFFFF;
const char* const kFieldTitle = "quorvan box opening field";
const char* const kBoxTitle = "quorvan box opening";

class SdlBoxOpeningTest : public SdlWindowTest, public ::testing::WithParamInterface<Opening> {
protected:
    void TearDown() override {
        mpStatus.reset();
        mpField.reset();
        SdlWindowTest::TearDown();
    }
    std::unique_ptr<FieldWindow> mpField;
    std::unique_ptr<Window> mpStatus;
};

// A rectangle of the grabbed part of the screen.
struct Area {
    int nX0, nY0, nX1, nY1; // [nX0, nX1) x [nY0, nY1)
    bool Holds(int nX, int nY) const { return nX >= nX0 && nX < nX1 && nY >= nY0 && nY < nY1; }
};

std::string Hex(uint32_t n) {
    char aBuf[16];
    std::snprintf(aBuf, sizeof aBuf, "%06X", n);
    return aBuf;
}

TEST_P(SdlBoxOpeningTest, NoFrameShowsTheBoxUnframedEmptyElsewhereOrOverTheWindowAsItWas) {
    const Opening& rCase = GetParam();
    SdlBackend::Options aOptions;
    const int32_t s = rCase.nScale;
    aOptions.nScale = s;
    std::string aError;
    mpBackend = SdlBackend::Create(aOptions, aError);
    ASSERT_TRUE(mpBackend) << "expected a backend on DISPLAY, got: " << aError;
    Application::SetBackend(mpBackend.get());
    mpField = std::make_unique<FieldWindow>();
    mpField->SetText(String(kFieldTitle));
    int32_t nL, nT, nR, nB;
    mpField->GetBorder(nL, nT, nR, nB);
    mpField->SetPosSizePixel(kOuterPos.X(), kOuterPos.Y(), kClientW + nL + nR, kClientH + nT + nB,
                             POSSIZE_POSSIZE);
    mpStatus = std::make_unique<Window>(mpField.get(), 0);
    mpStatus->SetBackground(Wallpaper(Color(kStatusBefore)));
    mpStatus->SetPosSizePixel(0, 0, kClientW, 22, POSSIZE_POSSIZE);
    mpStatus->Show();
    mpField->Show();
    ASSERT_TRUE(RunUntil([this] { return !WindowInternal::NeedsPresent(*mpField); }))
        << "the window never showed";
    Idle(400);
    const XGeometry aField = QueryGeometry("-name '" + std::string(kFieldTitle) + "'");
    const int nW = kClientW * s, nH = kClientH * s;
    ASSERT_EQ(aField.nWidth, nW);
    ASSERT_EQ(aField.nHeight, nH);

    // The box's run ends 600 ms after it started, the grabbing just before.
    XFrameGrabber aGrabber(aField.nX, aField.nY, nW, nH, 80);
    ASSERT_TRUE(aGrabber.Started()) << "cannot grab the screen at " << aField.nX << ", " << aField.nY;
    ASSERT_TRUE(aGrabber.WaitFirst(2000)) << "no frame grabbed";
    std::vector<uint32_t> aFieldBefore;
    mpField->Compose(aFieldBefore);

    MessBox aBox(mpField.get(), WB_OK, String(kBoxTitle),
                 String("A box that opens whole.\nIts frame, its picture and its place at once."));
    struct Run {
        XFrameGrabber* pGrabber;
        MessBox* pBox;
        Window* pField;
        std::vector<uint32_t> aBox, aField;
        XGeometry aGeo;
        int aFrame[4] = {0, 0, 0, 0}; // left, right, top, bottom
        bool bEnded = false;
        static int32_t End(void* pThis, void*) {
            Run& r = *static_cast<Run*>(pThis);
            r.pGrabber->Stop();
            r.aGeo = QueryGeometry("-name '" + std::string(kBoxTitle) + "'");
            const unsigned long nBox = ParseId(IdOf(kBoxTitle));
            if (nBox)
                XFrameExtents(nBox, r.aFrame[0], r.aFrame[1], r.aFrame[2], r.aFrame[3]);
            r.pBox->Compose(r.aBox);
            r.pField->Compose(r.aField);
            r.bEnded = true;
            Application::PressOk();
            return 0;
        }
        static int32_t Repaint(void* pThis, void* pTimer) {
            static_cast<Run*>(pThis)->pField->Invalidate();
            static_cast<Timer*>(pTimer)->Start();
            return 0;
        }
    } aRun{&aGrabber, &aBox, mpField.get(), {}, {}, {}};
    Timer aEnd, aFrameTimer;
    aEnd.SetTimeout(600);
    aEnd.SetTimeoutHdl(Link(&aRun, &Run::End));
    aFrameTimer.SetTimeout(30);
    aFrameTimer.SetTimeoutHdl(Link(&aRun, &Run::Repaint));
    if (rCase.bBetweenLevels) {
        mpStatus->SetBackground(Wallpaper(Color(kStatusAfter)));
        mpStatus->Invalidate();
        mpField->mbBoxRuns = true;
        mpField->SetBackgroundBrush(Brush(Color(kFieldDuringBox), BRUSH_SOLID));
        aFrameTimer.Start();
    }
    const uint64_t nOpenedUs = SdlBackend::MonotonicNs() / 1000u;
    aEnd.Start();
    aBox.Execute();
    aFrameTimer.Stop();
    ASSERT_TRUE(aRun.bEnded) << "the box's run ended before its time";
    ASSERT_FALSE(aGrabber.Full()) << "more frames changed than a box's opening makes";
    const std::vector<XFrameGrabber::Frame>& rFrames = aGrabber.Frames();
    ASSERT_GE(rFrames.size(), 2u) << "the box never showed (" << aGrabber.Grabs() << " grabs)";

    // The box's place in the grabbed part: its client area, and that with its frame.
    const Area aClient = {aRun.aGeo.nX - aField.nX, aRun.aGeo.nY - aField.nY,
                          aRun.aGeo.nX - aField.nX + aRun.aGeo.nWidth,
                          aRun.aGeo.nY - aField.nY + aRun.aGeo.nHeight};
    const Area aOuter = {aClient.nX0 - aRun.aFrame[0], aClient.nY0 - aRun.aFrame[2],
                         aClient.nX1 + aRun.aFrame[1], aClient.nY1 + aRun.aFrame[3]};
    const Size aBoxSize = aBox.GetOutputSizePixel();
    ASSERT_GT(aRun.aGeo.nWidth, 0) << "the box was not on the screen 600 ms after it opened";
    ASSERT_EQ(aRun.aGeo.nWidth, aBoxSize.Width() * s);
    ASSERT_EQ(aRun.aGeo.nHeight, aBoxSize.Height() * s);
    ASSERT_TRUE(aOuter.nX0 >= 0 && aOuter.nY0 >= 0 && aOuter.nX1 <= nW && aOuter.nY1 <= nH)
        << "the box with its frame does not lie over its window";
    // What may show at a pixel: the window as it was, the window as it is during the box, the box.
    auto Before = [&](int x, int y) {
        return aFieldBefore[size_t(y / s) * kClientW + size_t(x / s)];
    };
    auto During = [&](int x, int y) {
        return aRun.aField[size_t(y / s) * kClientW + size_t(x / s)];
    };
    auto BoxAt = [&](int x, int y) {
        return aRun
            .aBox[size_t((y - aClient.nY0) / s) * size_t(aBoxSize.Width()) + size_t((x - aClient.nX0) / s)];
    };
    const bool bFramed = aRun.aFrame[2] > 0;
    EXPECT_EQ(bFramed, !WindowManager().empty()) << "a frame around the box exactly under a window manager";
    int nWhole = 0;
    bool bLastWhole = false;
    for (size_t i = 0; i < rFrames.size(); ++i) {
        const std::vector<uint32_t>& rPixels = rFrames[i].aPixels;
        const long nAtMs = long(int64_t(rFrames[i].nAtUs) - int64_t(nOpenedUs)) / 1000;
        const std::string aWhich = "frame " + std::to_string(i) + " of " + std::to_string(rFrames.size()) +
                                   " (" + std::to_string(nAtMs) + " ms after the box was opened)";
        int nBoxShown = 0, nFieldInClient = 0, nFrameAsField = 0, nFrameSize = 0, nBefore = 0, nStray = 0;
        std::string aStray, aBeforeAt;
        for (int y = 0; y < nH; ++y) {
            for (int x = 0; x < nW; ++x) {
                const uint32_t nGot = rPixels[size_t(y) * nW + x];
                const bool bField = nGot == Before(x, y) || nGot == During(x, y);
                if (aClient.Holds(x, y)) {
                    nBoxShown += nGot == BoxAt(x, y);
                    nFieldInClient += bField && nGot != BoxAt(x, y);
                } else if (aOuter.Holds(x, y)) {
                    ++nFrameSize;
                    nFrameAsField += bField;
                } else {
                    if (!bField && nStray++ == 0)
                        aStray = "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + Hex(nGot);
                    if (nGot != During(x, y) && nBefore++ == 0)
                        aBeforeAt = "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                                    Hex(nGot) + " for " + Hex(During(x, y));
                }
            }
        }
        const int nClientSize = aRun.aGeo.nWidth * aRun.aGeo.nHeight;
        const bool bBoxWhole = nBoxShown == nClientSize;
        const bool bBoxAbsent = nBoxShown + nFieldInClient == nClientSize && nFieldInClient > 0;
        const bool bFrameShown = bFramed && nFrameAsField < nFrameSize / 2;
        EXPECT_EQ(nStray, 0) << aWhich << ": something other than the window or the box shows beside the "
                             << "box's place (a box elsewhere, a band): " << nStray << " pixels, first at "
                             << aStray;
        bLastWhole = bBoxWhole;
        if (bBoxWhole) {
            ++nWhole;
            EXPECT_TRUE(!bFramed || bFrameShown)
                << aWhich << ": the box shows without its frame (" << nFrameAsField << " of " << nFrameSize
                << " pixels of the frame show the window)";
            EXPECT_EQ(nBefore, 0) << aWhich << ": the window around the box is not in its state for the box: "
                                  << nBefore << " pixels, first at " << aBeforeAt;
        } else if (bBoxAbsent) {
            EXPECT_FALSE(bFrameShown) << aWhich << ": the box's frame shows, empty (its picture not drawn)";
        } else {
            ADD_FAILURE() << aWhich
                          << ": the box shows in part, or another picture at its place: " << nBoxShown
                          << " of " << nClientSize << " pixels of its picture";
        }
    }
    std::printf("%d grabs, %zu frames that differ, %d of them with the box whole\n", aGrabber.Grabs(),
                rFrames.size(), nWhole);
    EXPECT_GT(nWhole, 0) << "no frame showed the box whole";
    EXPECT_TRUE(bLastWhole) << "the last frame does not show the box's picture at its place";
}

INSTANTIATE_TEST_SUITE_P(Openings, SdlBoxOpeningTest,
                         ::testing::Values(Opening{"Pilot", false, 1}, Opening{"BetweenLevels", true, 1},
                                           Opening{"BetweenLevelsZoomed", true, 2}),
                         [](const ::testing::TestParamInfo<Opening>& rInfo) {
                             return std::string(rInfo.param.pName);
                         });

} // namespace
