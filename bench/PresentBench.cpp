// quorvan-present-bench: what composing a 640 x 480 window for the screen costs, zoomed 1, 2 and 3
// times: straight into a surface (Window::ComposeZoomed) against the way with a picture buffer in
// between (Compose, then a zoomed copy into the surface). The window has the game's layout: a
// full-size picture, a 22-pixel status bar and a panel over it. After the runs a summary prints, per
// zoom, the ratio of the straight time to the buffered one (ratios within the one run, so a busy
// machine slows both). Unzoomed the straight way saves a whole copy: the goal is below 0.85, and the
// exit status says whether it was met. Zoomed, writing the zoomed pixels dominates both ways; those
// ratios print as figures.
//
// Then what the SDL backend's loop and present thread do per present before any pixel is zoomed, with
// a play frame's changes (a sprite moved, shots, the score): the way it went with pictures of its own
// (the whole window composed into one, compared with the picture shown over all its rows; the
// Compared run) against the one picture composed row by row in a buffer, only in the rows the window
// wrote, compared there and copied in only where it differs, the changed rows then made rectangles
// (SdlPicture; the RowByRow run). The goal is a ratio below 0.8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "RunTimes.h"
#include "backend/headless/HeadlessBackend.h"
#include "backend/sdl/SdlChanges.h"
#include "backend/sdl/SdlPicture.h"
#include "src/WindowInternal.h"
#include "toolkit/Application.h"
#include "toolkit/Pen.h"
#include "toolkit/Wallpaper.h"
#include "toolkit/Window.h"

namespace {

constexpr int32_t kW = 640, kH = 480;

// The headless backend, installed before any window is made.
struct Installed {
    Installed() {
        Application::ResetLoop();
        Application::SetBackend(&aBackend);
    }
    ~Installed() { Application::SetBackend(nullptr); }
    HeadlessBackend aBackend;
};

// The game's window: a picture of its own with the status bar and the pause panel over it.
struct Scene : Installed {
    Scene() : aTop(nullptr, WB_MOVEABLE), aBar(&aTop), aPanel(&aTop) {
        int32_t nL, nT, nR, nB;
        aTop.GetBorder(nL, nT, nR, nB);
        aTop.SetPosSizePixel(0, 0, kW + nL + nR, kH + nT + nB, POSSIZE_SIZE);
        aBar.SetPosSizePixel(0, 0, kW, 22, POSSIZE_POSSIZE);
        aPanel.SetPosSizePixel(100, 190, 500, 50, POSSIZE_POSSIZE);
        aBar.SetBackground(Wallpaper(Color(0x808080)));
        aPanel.SetBackground(Wallpaper(Color(0xFFFFFF)));
        aTop.Show();
        aBar.Show();
        aPanel.Show();
        aBackend.Advance(1);
        uint32_t* p = aTop.GetPixelData();
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            p[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    }
    Window aTop, aBar, aPanel;
};

// The zoomed copy of a composed picture, as the backend made it before it composed straight.
void ZoomInto(const std::vector<uint32_t>& rSrc, int32_t nZoom, uint8_t* pDest, size_t nPitch) {
    const size_t nRowBytes = size_t(kW) * size_t(nZoom) * sizeof(uint32_t);
    for (int32_t y = 0; y < kH; ++y) {
        const uint32_t* pIn = rSrc.data() + size_t(y) * kW;
        uint8_t* pFirst = pDest + size_t(y) * size_t(nZoom) * nPitch;
        auto* pOut = reinterpret_cast<uint32_t*>(pFirst);
        if (nZoom == 1) {
            std::memcpy(pOut, pIn, nRowBytes);
        } else if (nZoom == 2) {
            for (int32_t x = 0; x < kW; ++x)
                pOut[2 * x] = pOut[2 * x + 1] = pIn[x];
        } else {
            for (int32_t x = 0; x < kW; ++x)
                std::fill(pOut + size_t(x) * nZoom, pOut + size_t(x + 1) * nZoom, pIn[x]);
        }
        for (int32_t k = 1; k < nZoom; ++k)
            std::memcpy(pFirst + size_t(k) * nPitch, pFirst, nRowBytes);
    }
}

void Buffered(benchmark::State& rState) {
    Scene aScene;
    const int32_t nZoom = int32_t(rState.range(0));
    const size_t nPitch = size_t(kW) * size_t(nZoom) * sizeof(uint32_t);
    std::vector<uint8_t> aSurface(nPitch * size_t(kH) * size_t(nZoom));
    std::vector<uint32_t> aPicture;
    for (auto _ : rState) {
        aScene.aTop.Compose(aPicture);
        ZoomInto(aPicture, nZoom, aSurface.data(), nPitch);
        benchmark::DoNotOptimize(aSurface.data());
    }
}

void Straight(benchmark::State& rState) {
    Scene aScene;
    const int32_t nZoom = int32_t(rState.range(0));
    const size_t nPitch = size_t(kW) * size_t(nZoom) * sizeof(uint32_t);
    std::vector<uint8_t> aSurface(nPitch * size_t(kH) * size_t(nZoom));
    for (auto _ : rState) {
        WindowInternal::ComposeZoomed(aScene.aTop, aSurface.data(), nPitch, nZoom);
        benchmark::DoNotOptimize(aSurface.data());
    }
}

// One play frame's changes: the sprite a step further, a shot moved, a digit of the score. The scene
// goes back and forth between two frames, so that every present has them.
void PlayFrame(Scene& rScene, int nFrame) {
    const int32_t nStep = (nFrame & 1) ? 4 : 0;
    auto Box = [](Window& rWin, int32_t nX, int32_t nY, int32_t nW, int32_t nH, uint32_t nColour) {
        rWin.SetFillColor(Color(nColour));
        rWin.SetPen(Pen(Color(0), 0, PEN_NULL));
        rWin.DrawRect(Rectangle(Point(nX, nY), Point(nX + nW - 1, nY + nH - 1)));
    };
    // The ship's old and new place cleared and drawn, a shot, a score digit.
    Box(rScene.aTop, 300, 420, 40, 30, 0xFFFFFF);
    Box(rScene.aTop, 304, 420, 40, 30, 0xFFFFFF);
    Box(rScene.aTop, 300 + nStep, 420, 36, 30, 0x4080C0);
    Box(rScene.aTop, 200, 100 + nStep * 3, 3, 8, (nFrame & 1) ? 0xFF0000 : 0xFFFFFF);
    Box(rScene.aBar, 600, 4, 8, 14, (nFrame & 1) ? 0xFFFFFF : 0x000000);
}

// The way with pictures of its own: the whole window composed into the new one, every row compared
// with the one shown, the columns of changed rows compared pixel by pixel, the two then traded.
void Compared(benchmark::State& rState) {
    Scene aScene;
    aScene.aPanel.Hide();
    std::vector<uint32_t> aBack(size_t(kW) * kH), aShown(size_t(kW) * kH);
    std::vector<uint8_t> aColumns(kW);
    int nFrame = 0;
    for (auto _ : rState) {
        PlayFrame(aScene, nFrame++);
        WindowInternal::ComposeZoomed(aScene.aTop, reinterpret_cast<uint8_t*>(aBack.data()),
                                      size_t(kW) * sizeof(uint32_t), 1);
        std::fill(aColumns.begin(), aColumns.end(), uint8_t(0));
        for (int32_t y = 0; y < kH; ++y) {
            const uint32_t* pA = aShown.data() + size_t(y) * kW;
            const uint32_t* pB = aBack.data() + size_t(y) * kW;
            if (std::memcmp(pA, pB, size_t(kW) * sizeof(uint32_t)) == 0)
                continue;
            for (int32_t x = 0; x < kW; ++x)
                aColumns[size_t(x)] |= uint8_t(pA[x] != pB[x]);
        }
        std::swap(aBack, aShown);
        benchmark::DoNotOptimize(aColumns.data());
    }
}

// The one picture: composed row by row with compare, the changed rows made rectangles and taken.
void RowByRow(benchmark::State& rState) {
    Scene aScene;
    aScene.aPanel.Hide();
    SdlPicture aPicture;
    SdlChanges aChanges;
    SdlPictureLock aLock;
    int nFrame = 0;
    for (auto _ : rState) {
        PlayFrame(aScene, nFrame++);
        aPicture.Compose(aScene.aTop, aLock, uint64_t(nFrame));
        std::lock_guard<SdlPictureLock> aTaken(aLock);
        aChanges.Find(aPicture.maChanged);
        aPicture.TakeChanges();
        benchmark::DoNotOptimize(aChanges.Rects().data());
    }
}

BENCHMARK(Buffered)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Straight)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Compared)->Unit(benchmark::kMicrosecond);
BENCHMARK(RowByRow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RunTimes aTimes;
    benchmark::RunSpecifiedBenchmarks(&aTimes);
    benchmark::Shutdown();
    std::FILE* pOut = aTimes.SummaryStream();
    std::fprintf(pOut, "Summary\n");
    bool bAll = true;
    for (const char* pZoom : {"1", "2", "3"}) {
        double fBuffered = 0, fStraight = 0;
        if (!aTimes.Get(std::string("Buffered/") + pZoom, fBuffered) ||
            !aTimes.Get(std::string("Straight/") + pZoom, fStraight))
            continue;
        const double nRatio = fStraight / fBuffered;
        const double nGoal = std::string(pZoom) == "1" ? 0.85 : 1.25;
        const bool bPass = nRatio < nGoal;
        bAll = bAll && bPass;
        std::fprintf(pOut, "zoom %s straight / buffered\t%.2f\t< %.2f\t%s\n", pZoom, nRatio, nGoal,
                     bPass ? "PASS" : "FAIL");
    }
    double fCompared = 0, fRowByRow = 0;
    if (aTimes.Get("Compared", fCompared) && aTimes.Get("RowByRow", fRowByRow)) {
        const double nRatio = fRowByRow / fCompared;
        const bool bPass = nRatio < 0.8;
        bAll = bAll && bPass;
        std::fprintf(pOut, "present row by row / compared\t%.2f\t< 0.80\t%s\n", nRatio,
                     bPass ? "PASS" : "FAIL");
    }
    return bAll ? 0 : 1;
}
