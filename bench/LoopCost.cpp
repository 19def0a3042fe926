// quorvan-loop-cost: what the live loop costs the process at one frame period, without the game's chance:
// a 640 x 480 window in a real window through the SDL backend, a timer at the period that moves a square
// and repaints, and a 22-pixel bar over the window that shows the frame count, as the game's status bar
// does. After the run it prints the frames made, the CPU time of the whole process and of the loop's own
// thread over the run in percent of one core, and the loop's turns. A measurement, not a test: compare
// figures of builds measured one after another on the same machine.
//
// Usage: quorvan-loop-cost PERIOD_MS SECONDS   (needs a display; SDL_AUDIODRIVER does not matter)
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "backend/sdl/SdlBackend.h"
#include "toolkit/Application.h"
#include "toolkit/Timer.h"
#include "toolkit/VirtualDevice.h"
#include "toolkit/Wallpaper.h"
#include "toolkit/Window.h"

namespace {

double CpuSeconds(int nWho) {
    rusage aUsage;
    getrusage(nWho, &aUsage);
    return double(aUsage.ru_utime.tv_sec + aUsage.ru_stime.tv_sec) +
           double(aUsage.ru_utime.tv_usec + aUsage.ru_stime.tv_usec) / 1e6;
}

double WallSeconds() {
    timespec aTs;
    clock_gettime(CLOCK_MONOTONIC, &aTs);
    return double(aTs.tv_sec) + double(aTs.tv_nsec) / 1e9;
}

class Bar : public Window {
public:
    explicit Bar(Window* pParent) : Window(pParent) { SetBackground(); }
    void Paint(const Rectangle&) override {
        SetFillColor(Color(0x404040));
        DrawRect(Rectangle(Point(0, 0), GetOutputSizePixel()));
        SetFont(Font("Sans", 14));
        DrawText(Point(4, 2), String(("Frames " + std::to_string(mnFrames / 1000 * 1000)).c_str()));
    }
    uint64_t mnFrames = 0;
};

// Paints as the game's window does: the frame on an off-screen device (a white field, no outline, a
// square moving over it), then copied to the window below the bar.
class Field : public Window {
public:
    Field() : Window(nullptr, WB_MOVEABLE), maDevice(*this), maBar(this) {
        SetBackground();
        maDevice.SetOutputSizePixel(Size(640, 480));
    }
    void Paint(const Rectangle&) override {
        const Size aSize = GetOutputSizePixel();
        maDevice.SetFillColor(Color(COL_WHITE));
        maDevice.SetPen(Pen(Color(COL_BLACK), 0, PEN_NULL));
        maDevice.DrawRect(Rectangle(Point(0, 0), Point(aSize.Width(), aSize.Height())));
        maDevice.SetFillColor(Color(0x2040C0));
        const int32_t nX = int32_t((mnFrames / 4) % 600);
        maDevice.DrawRect(Rectangle(Point(nX, 300), Size(20, 20)));
        DrawOutDev(Point(0, 22), aSize, Point(0, 22), aSize, maDevice);
        ++mnFrames;
        maBar.mnFrames = mnFrames;
        maBar.Invalidate();
    }
    VirtualDevice maDevice;
    Bar maBar;
    uint64_t mnFrames = 0;
};

struct Ticker {
    Field* pField;
    Timer* pTimer;
    static int32_t Tick(void* pInst, void*) {
        auto* p = static_cast<Ticker*>(pInst);
        p->pField->Invalidate();
        p->pTimer->Start();
        return 0;
    }
};

} // namespace

int main(int nArgs, char** pArgs) {
    if (nArgs != 3) {
        std::fprintf(stderr, "usage: quorvan-loop-cost PERIOD_MS SECONDS\n");
        return 2;
    }
    const long nPeriod = std::strtol(pArgs[1], nullptr, 10);
    const double fSeconds = std::strtod(pArgs[2], nullptr);
    if (nPeriod < 1 || nPeriod > 1000 || !(fSeconds > 0 && fSeconds <= 3600)) {
        std::fprintf(stderr, "quorvan-loop-cost: PERIOD_MS must be 1 to 1000 and SECONDS above 0\n");
        return 2;
    }
    std::string aError;
    std::unique_ptr<SdlBackend> pBackend = SdlBackend::Create(SdlBackend::Options(), aError);
    if (!pBackend) {
        std::fprintf(stderr, "quorvan-loop-cost: %s\n", aError.c_str());
        return 1;
    }
    Application::SetBackend(pBackend.get());
    {
        Field aField;
        int32_t nL, nT, nR, nB;
        aField.GetBorder(nL, nT, nR, nB);
        aField.SetPosSizePixel(0, 0, 640 + nL + nR, 480 + nT + nB, POSSIZE_SIZE);
        aField.maBar.SetPosSizePixel(0, 0, 640, 22, POSSIZE_POSSIZE);
        aField.Show();
        aField.maBar.Show();
        Timer aTimer;
        Ticker aTicker{&aField, &aTimer};
        aTimer.SetTimeout(uint32_t(nPeriod));
        aTimer.SetTimeoutHdl(Link(&aTicker, &Ticker::Tick));
        // Settle: the window is mapped and shown before the counted run.
        const double fSettle = WallSeconds() + 0.5;
        aTimer.Start();
        while (WallSeconds() < fSettle && Application::Yield(true)) {
        }
        const uint64_t nFrames0 = aField.mnFrames;
        const double fWall0 = WallSeconds(), fCpu0 = CpuSeconds(RUSAGE_SELF),
                     fLoop0 = CpuSeconds(RUSAGE_THREAD);
        uint64_t nTurns = 0;
        while (WallSeconds() < fWall0 + fSeconds && Application::Yield(true))
            ++nTurns;
        const double fWall = WallSeconds() - fWall0;
        const double fCpu = CpuSeconds(RUSAGE_SELF) - fCpu0, fLoop = CpuSeconds(RUSAGE_THREAD) - fLoop0;
        std::printf("period %ld ms: %.1f frames/s, %.1f turns/s, CPU %.2f %% (loop thread %.2f %%)\n",
                    nPeriod, double(aField.mnFrames - nFrames0) / fWall, double(nTurns) / fWall,
                    100 * fCpu / fWall, 100 * fLoop / fWall);
        aTimer.Stop();
    }
    Application::SetBackend(nullptr);
    return 0;
}
