// quorvan-bench: the cost of one play frame on the headless backend: the game window's paint as the
// loop makes it (MyWindow::Paint with its collision pass, then the status bar's repaint that the pass
// asks for whenever the rocket gauge or the score moved, which in play is nearly every frame), with the
// shipped resource pack, in four scenes, beside the cost of the two passes over memory
// that every frame must make (the limit). Frames are timed one by one (manual time), so that keeping a
// scene steady between frames stays outside the timed region; allocations made inside the timed region
// are counted through the program's own operator new.
//
// The runs are reported as the standard flags say (--benchmark_format, --benchmark_out, ...). After them
// a summary prints each goal as a tab-separated line: measure, value, goal, PASS or FAIL; on standard
// output after the console format, on standard error after the others, so that JSON or CSV on standard
// output stays whole. A time is the median frame of a repetition, and the summary takes the median over
// the repetitions of the run (--benchmark_repetitions); ratios are taken within the one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "FrameTimes.h"
#include "game/FieldConstants.h"
#include "game/MyWindow.h"
#include "objects/Bombe.h"
#include "objects/Explosion.h"
#include "objects/Gegner.h"
#include "objects/Munition.h"
#include "src/WindowInternal.h"
#include "status/ScoreWindow.h"
#include "support/HeadlessGame.h"
#include "toolkit/ResMgr.h"
#include "toolkit/SoundBoard.h"

namespace {

// A scene is set up afresh after this many frames (or as soon as its level has ended), so that the
// formation neither reaches the ship nor runs out of enemies.
constexpr int32_t kFramesPerSetUp = 32;
// Untimed frames of each scene before its timed ones (Rig::WarmUp).
constexpr int32_t kWarmUpFrames = 3000;

// What a scene holds. The counts of rockets, bombs and explosions are topped up before every frame.
struct SceneSpec {
    const char* pName;
    int32_t nLevel;
    int32_t nRockets;    // rockets in flight
    int32_t nBombs;      // bombs falling inside the field
    int32_t nExplosions; // explosions running
    int32_t nBombsBelow; // bombs placed below the field at set-up; they fall on until the list is cleared
};

constexpr SceneSpec kScenes[] = {
    {"frame/level1", 1, 0, 0, 0, 0},
    {"frame/level10_busy", 10, Munition::MAX_ROCKETS, 12, 4, 0},
    {"frame/level25_generated", 25, 0, 0, 0, 0},
    {"frame/bombs2000_below", 1, 0, 0, 0, 2000},
};
constexpr const char* kLimitName = "limit/fill_and_copy";

// Columns where topped-up bombs fall, clear of the ship in the middle of the field.
constexpr int32_t kBombColumns[] = {20, 70, 120, 170, 220, 260, 380, 420, 460, 510, 560, 600};

// The game window on a headless backend, made once for the whole run.
class Rig {
public:
    static Rig& Get() {
        static Rig* pRig = new Rig;
        return *pRig;
    }

    bool IsReady() const { return mpWin != nullptr; }
    const std::string& GetError() const { return maError; }

    // Puts the window into the first play frame of the scene's level, past its caption.
    void SetUp(const SceneSpec& rSpec) {
        MyWindow& r = *mpWin;
        r.bGameRunning = true;
        r.nScreen = 3;
        r.bPaused = false;
        r.bDialogRunning = false;
        r.nLevel = rSpec.nLevel;
        // Level set-up ramps these on every call; a scene starts from the values of a fresh game.
        r.nFrameTimeout = kSlowTimeout;
        r.pGegner->nBombThreshold = 200;
        r.pGegner->nStepY = 10;
        r.pGegner->bStepDown = 0;
        r.pGegner->bMoveRight = 1;
        r.pExplosion->ClearAll();
        r.InitLevel();
        r.bLevelCaption = false;
        r.nCaptionStep = 4;
        r.bLevelCleared = false;
        r.bFighterHit = false;
        r.aPaintTimer.SetTimeout(uint32_t(r.nFrameTimeout));
        r.pScoreWin->Show(); // as a game started from the intro screen shows it
        for (int32_t i = 0; i < rSpec.nBombsBelow; ++i)
            r.pBombe->InsertBombe(Point(8 + (i % 39) * 16, kFieldHeight + 10 + (i / 39) * 13));
    }

    // True when the level has ended (ship hit, formation gone): the scene must be set up again.
    bool HasEnded() const {
        const MyWindow& r = *mpWin;
        return r.bFighterHit || r.bLevelCleared || r.bLevelCaption || r.pGegner->Count() == 0;
    }

    // Brings rockets, bombs inside the field and explosions back to the scene's counts.
    void TopUp(const SceneSpec& rSpec) {
        MyWindow& r = *mpWin;
        while (int32_t(r.pMunition->Count()) < rSpec.nRockets) {
            const int32_t k = int32_t(r.pMunition->Count());
            r.pMunition->Start(Point(40 + 60 * k, 300 - 25 * k));
        }
        int32_t nInField = 0;
        for (uint32_t i = 0; i < r.pBombe->Count(); ++i)
            nInField += r.pBombe->GetEntry(i)->aPos.Y() < kFieldHeight ? 1 : 0;
        for (; nInField < rSpec.nBombs; ++nInField) {
            const int32_t k = mnNextBomb++ % int32_t(std::size(kBombColumns));
            r.pBombe->InsertBombe(Point(kBombColumns[k], 100 + 20 * k));
        }
        while (int32_t(r.pExplosion->Count()) < rSpec.nExplosions) {
            const int32_t k = int32_t(r.pExplosion->Count());
            r.pExplosion->InsertExpl(Point(60 + 130 * k, 330));
        }
    }

    MyWindow& Window() { return *mpWin; }

    // One play frame as the loop makes it: the game window's paint, then its children's that it asked
    // for (the status bar); then the window's pixels are read as a present reads them, so that the
    // frame's drawing, which the devices hold back until then, is timed too: every frame here is one
    // that is shown.
    void PaintFrame() {
        mpWin->Invalidate(0);
        WindowInternal::PaintTree(*mpWin);
        static_cast<const OutputDevice&>(*mpWin).GetPixelData();
    }

    // Plays the scene untimed until the caches that a game fills as it goes (the text runs of new
    // scores above all) hold what a long game has in them, so that the timed frames are those of a
    // game in progress, not of its first seconds.
    void WarmUp(const SceneSpec& rSpec) {
        for (int32_t i = 0; i < kWarmUpFrames; ++i) {
            if (i % kFramesPerSetUp == 0 || HasEnded())
                SetUp(rSpec);
            TopUp(rSpec);
            PaintFrame();
        }
    }

private:
    Rig() {
        std::string aError;
        std::unique_ptr<ResMgr> pMgr = OpenGamePack(QUORVAN_PACK_DIR, "en", aError);
        if (!pMgr) {
            maError = "cannot open the pack " QUORVAN_PACK_DIR ": " + aError;
            return;
        }
        // Sounds on, as in a real game: every hit, kill and shot of a frame goes through the sound board.
        if (!SoundBoard::SetSounds(pMgr->GetSounds(), aError)) {
            maError = "cannot hand over the sounds: " + aError;
            return;
        }
        mpWin = maGame.Open(new MyWindow(nullptr, pMgr.release()));
    }

    HeadlessGame maGame;
    MyWindow* mpWin = nullptr;
    std::string maError;
    int32_t mnNextBomb = 0;
};

void BM_Frame(benchmark::State& rState, const SceneSpec& rSpec) {
    FrameTimes aTimes;
    Rig& rRig = Rig::Get();
    if (!rRig.IsReady()) {
        rState.SkipWithError(rRig.GetError().c_str());
        return;
    }
    MyWindow& rWin = rRig.Window();
    rRig.WarmUp(rSpec);
    rRig.SetUp(rSpec);
    int32_t nSinceSetUp = 0;
    uint64_t nAllocs = 0, nSetUps = 1;
    double fEnemies = 0, fBombs = 0, fRockets = 0, fExplosions = 0;

    for (auto _ : rState) {
        if (nSinceSetUp == kFramesPerSetUp || rRig.HasEnded()) {
            rRig.SetUp(rSpec);
            nSinceSetUp = 0;
            ++nSetUps;
        }
        rRig.TopUp(rSpec);
        fEnemies += rWin.pGegner->Count();
        fBombs += rWin.pBombe->Count();
        fRockets += rWin.pMunition->Count();
        fExplosions += rWin.pExplosion->Count();

        const uint64_t nAllocsBefore = alloccount::Total();
        const Clock::time_point aStart = Clock::now();
        rRig.PaintFrame();
        const Clock::time_point aEnd = Clock::now();
        nAllocs += alloccount::Total() - nAllocsBefore;
        aTimes.Add(aEnd - aStart, rState);
        ++nSinceSetUp;
    }

    aTimes.Report(rState);
    using benchmark::Counter;
    rState.counters["allocs_per_frame"] = Counter(double(nAllocs), Counter::kAvgIterations);
    rState.counters["enemies"] = Counter(fEnemies, Counter::kAvgIterations);
    rState.counters["bombs"] = Counter(fBombs, Counter::kAvgIterations);
    rState.counters["rockets"] = Counter(fRockets, Counter::kAvgIterations);
    rState.counters["explosions"] = Counter(fExplosions, Counter::kAvgIterations);
    rState.counters["setups"] = Counter(double(nSetUps));
}

// The least that a frame must do: fill the 640 x 480 off-screen buffer and copy the rows below the
// status bar to the window's buffer.
void BM_Limit(benchmark::State& rState) {
    // Both buffers on cache-line boundaries: a copy between buffers whose addresses differ by an odd
    // part of a cache line can run several times slower, which would make the limit no limit.
    const size_t nPixels = size_t(kFieldWidth) * kFieldHeight;
    std::unique_ptr<uint32_t, decltype(&std::free)> pDevice(
        static_cast<uint32_t*>(std::aligned_alloc(64, nPixels * sizeof(uint32_t))), &std::free);
    std::unique_ptr<uint32_t, decltype(&std::free)> pWindow(
        static_cast<uint32_t*>(std::aligned_alloc(64, nPixels * sizeof(uint32_t))), &std::free);
    uint32_t* const aDevice = pDevice.get();
    uint32_t* const aWindow = pWindow.get();
    std::fill(aWindow, aWindow + nPixels, 0);
    // Hidden from the optimiser, as a device's width is: a copy of a known size is expanded inline into
    // string instructions, slower here than the library's memcpy that the toolkit calls.
    size_t nRowBytes = size_t(kFieldWidth) * sizeof(uint32_t);
    benchmark::DoNotOptimize(nRowBytes);
    uint32_t nColour = 0x00FFFFFF;
    FrameTimes aTimes;
    for (auto _ : rState) {
        const Clock::time_point aStart = Clock::now();
        // The fastest fill there is without vector instructions by hand: one row, then copies of it.
        std::fill(aDevice, aDevice + kFieldWidth, nColour);
        for (int32_t y = 1; y < kFieldHeight; ++y)
            std::memcpy(aDevice + size_t(y) * kFieldWidth, aDevice, nRowBytes);
        for (int32_t y = kStatusBarHeight; y < kFieldHeight; ++y)
            std::memcpy(aWindow + size_t(y) * kFieldWidth, aDevice + size_t(y) * kFieldWidth, nRowBytes);
        benchmark::DoNotOptimize(aWindow);
        benchmark::ClobberMemory();
        const Clock::time_point aEnd = Clock::now();
        aTimes.Add(aEnd - aStart, rState);
        nColour ^= 1; // a different fill each time, so that no pass can be skipped
    }
    aTimes.Report(rState);
}

// Passes every report on to the display reporter that the command line chose and keeps the figures of
// every repetition for the summary.
class SummaryReporter : public benchmark::BenchmarkReporter {
public:
    // pDisplay: the library's reporter for --benchmark_format (not owned).
    explicit SummaryReporter(benchmark::BenchmarkReporter* pDisplay) : mpDisplay(pDisplay) {}

    bool ReportContext(const Context& rContext) override { return mpDisplay->ReportContext(rContext); }
    void Finalize() override { mpDisplay->Finalize(); }
    void ReportRuns(const std::vector<Run>& rRuns) override {
        mpDisplay->ReportRuns(rRuns);
        for (const Run& r : rRuns) {
            if (r.error_occurred)
                mbError = true;
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            Figures& rFig = maFigures[r.run_name.function_name];
            auto itMedian = r.counters.find("median_us");
            rFig.aTimes.push_back(itMedian != r.counters.end() ? itMedian->second.value
                                                               : r.GetAdjustedRealTime());
            auto it = r.counters.find("allocs_per_frame");
            if (it != r.counters.end())
                rFig.aAllocs.push_back(it->second.value);
        }
    }

    // True when a benchmark could not run (the pack is missing, for example).
    bool HadError() const { return mbError; }

    // True when the runs are shown as console text: the summary then follows them on standard output.
    bool IsConsole() const { return dynamic_cast<const benchmark::ConsoleReporter*>(mpDisplay) != nullptr; }

    // Prints the goals that this run measured to pOut; false when one was missed.
    bool PrintSummary(std::FILE* pOut) const {
        std::fprintf(pOut, "\nSummary (medians over the repetitions)\n");
        bool bAllMet = true;
        const double fLimit = MedianTime(kLimitName);
        std::fprintf(pOut, "limit: fill 640x480 and copy 458 rows\t%.1f us\t-\t-\n", fLimit);
        struct RatioGoal {
            const char* pName;
            const char* pLabel;
            double fMax;
        };
        const RatioGoal aRatios[] = {
            {"frame/level1", "level 1 frame / limit", 0},
            {"frame/level10_busy", "level 10 frame / limit", 1.2},
            {"frame/level25_generated", "generated level frame / limit", 1.2},
            {"frame/bombs2000_below", "2,000 bombs frame / limit", 1.5},
        };
        for (const RatioGoal& rGoal : aRatios) {
            const double fTime = MedianTime(rGoal.pName);
            if (fTime <= 0 || fLimit <= 0)
                continue; // not part of this run (--benchmark_filter)
            const double fRatio = fTime / fLimit;
            if (rGoal.fMax > 0) {
                const bool bMet = fRatio <= rGoal.fMax;
                bAllMet = bAllMet && bMet;
                std::fprintf(pOut, "%s\t%.2f x (%.1f us)\t<= %.1f x\t%s\n", rGoal.pLabel, fRatio, fTime,
                             rGoal.fMax, bMet ? "PASS" : "FAIL");
            } else
                std::fprintf(pOut, "%s\t%.2f x (%.1f us)\t-\t-\n", rGoal.pLabel, fRatio, fTime);
        }
        for (const SceneSpec& rSpec : kScenes) {
            auto it = maFigures.find(rSpec.pName);
            if (it == maFigures.end() || it->second.aAllocs.empty())
                continue;
            const double fMax = *std::max_element(it->second.aAllocs.begin(), it->second.aAllocs.end());
            const bool bMet = fMax == 0;
            bAllMet = bAllMet && bMet;
            std::fprintf(pOut, "allocations per frame, %s\t%.3f\t0\t%s\n",
                         rSpec.pName + std::strlen("frame/"), fMax, bMet ? "PASS" : "FAIL");
        }
        return bAllMet;
    }

private:
    struct Figures {
        std::vector<double> aTimes;
        std::vector<double> aAllocs;
    };

    double MedianTime(const std::string& rName) const {
        auto it = maFigures.find(rName);
        return it == maFigures.end() ? 0 : Median(it->second.aTimes);
    }

    benchmark::BenchmarkReporter* mpDisplay;
    std::map<std::string, Figures> maFigures;
    bool mbError = false;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark(kLimitName, BM_Limit)->UseManualTime()->Unit(benchmark::kMicrosecond);
    for (const SceneSpec& rSpec : kScenes)
        benchmark::RegisterBenchmark(rSpec.pName, BM_Frame, rSpec)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    SummaryReporter aReporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&aReporter);
    // A missed goal is reported in the summary, not in the exit status: the figures are the result.
    std::fflush(stdout);
    std::cout.flush();
    aReporter.PrintSummary(aReporter.IsConsole() ? stdout : stderr);
    benchmark::Shutdown();
    return aReporter.HadError() ? 1 : 0;
}
