// quorvan-text-bench: what drawing a text and opening a message box cost as the text grows far past what
// shows. A line drawn on a 640-pixel device and a box's text are timed at 1 KiB, 64 KiB and 1 MiB; the
// goal is that the cost follows what shows, not the text's length. After the runs a summary prints, per
// kind, the ratio of the 1 MiB time to the 1 KiB time with its goal and PASS or FAIL (ratios are taken
// within the one run, so a busy machine slows both sides alike).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "RunTimes.h"
#include "backend/headless/HeadlessBackend.h"
#include "toolkit/Application.h"
#include "toolkit/MessBox.h"
#include "toolkit/String.h"
#include "toolkit/VirtualDevice.h"
#include "toolkit/Window.h"

namespace {

// The growth allowed from 1 KiB to 1 MiB: copying the text once is linear in it, a thousand times more
// bytes; what is drawn is the same.
constexpr double kMaxRatio = 20.0;

std::string Words(size_t nBytes) {
    std::string a;
    for (int i = 0; a.size() < nBytes; ++i)
        a += "pilot " + std::to_string(i) + " ";
    a.resize(nBytes);
    return a;
}

struct Toolkit {
    Toolkit() {
        Application::ResetLoop();
        Application::SetBackend(&aBackend);
    }
    ~Toolkit() { Application::SetBackend(nullptr); }
    HeadlessBackend aBackend;
};

void DrawLongLine(benchmark::State& rState) {
    Toolkit aToolkit;
    Window aWindow(nullptr);
    VirtualDevice aDev(aWindow);
    aDev.SetOutputSizePixel(Size(640, 30), TRUE);
    // A text that differs each time, so that no rendered run is reused.
    std::string aText = Words(size_t(rState.range(0)));
    int n = 0;
    for (auto _ : rState) {
        aText[0] = char('a' + n++ % 26);
        aDev.DrawText(Point(10, 4), String(aText));
    }
}

void OpenBox(benchmark::State& rState) {
    Toolkit aToolkit;
    const std::string aText = Words(size_t(rState.range(0)));
    for (auto _ : rState) {
        MessBox aBox(nullptr, WB_OK, String("Quorvan"), String(aText));
        benchmark::DoNotOptimize(aBox.GetLines().size());
    }
}

BENCHMARK(DrawLongLine)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenBox)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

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
    for (const char* pKind : {"DrawLongLine", "OpenBox"}) {
        double fSmall = 0, fLarge = 0;
        if (!aTimes.Get(std::string(pKind) + "/1024", fSmall) ||
            !aTimes.Get(std::string(pKind) + "/1048576", fLarge))
            continue;
        const double nRatio = fLarge / fSmall;
        const bool bPass = nRatio <= kMaxRatio;
        bAll = bAll && bPass;
        std::fprintf(pOut, "%s 1 MiB / 1 KiB\t%.2f\t<= %.0f\t%s\n", pKind, nRatio, kMaxRatio,
                     bPass ? "PASS" : "FAIL");
    }
    return bAll ? 0 : 1;
}
