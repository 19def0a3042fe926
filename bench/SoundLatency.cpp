// quorvan-sound-latency: how long a sound takes from its start to the mixed output, through the SDL
// backend's mixer on SDL's disk driver (which takes each buffer in real time, as a sound card does),
// and how long opening the sound takes when there is no audio device. Prints report rows:
//   MEASURE<TAB>VALUE<TAB>GOAL<TAB>PASS|FAIL
// Usage: quorvan-sound-latency [TRIALS]   (default 40)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "backend/sdl/SdlAudio.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 30; // a sound must be mixed within this much of its start
constexpr double kOpenGoalMs = 1000;

// Set by the audio thread: when it last mixed a buffer that was not silent.
std::atomic<int64_t> gLoudAt{0};

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void OnMix(void*, const int16_t* pSamples, int nSamples) {
    for (int i = 0; i < nSamples; ++i) {
        if (pSamples[i] != 0) {
            int64_t nZero = 0;
            gLoudAt.compare_exchange_strong(nZero, NowNs());
            return;
        }
    }
}

void Row(const std::string& rMeasure, double fValue, const char* pUnit, double fGoal) {
    std::printf("%s\t%.1f %s\t<= %.0f %s\t%s\n", rMeasure.c_str(), fValue, pUnit, fGoal, pUnit,
                fValue <= fGoal ? "PASS" : "FAIL");
}

double OpenFailureMs(const char* pDriver) {
    if (pDriver)
        setenv("SDL_AUDIODRIVER", pDriver, 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    std::map<uint16_t, Sound> aSounds;
    aSounds[1].aSamples.assign(441, 1000);
    std::string aWhy;
    // A driver that starts may still have no device: the first sound opens it, and finds out.
    const Clock::time_point aStart = Clock::now();
    std::unique_ptr<SdlAudio> pAudio = SdlAudio::Open(aSounds, aWhy);
    if (pAudio)
        pAudio->Start(1);
    const double fMs = std::chrono::duration<double, std::milli>(Clock::now() - aStart).count();
    return pAudio && pAudio->IsDeviceOpen() ? -1 : fMs;
}

} // namespace

int main(int argc, char** argv) {
    const int nTrials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    char aTemplate[] = "/tmp/quorvan-latency-XXXXXX";
    if (!mkdtemp(aTemplate)) {
        std::perror("quorvan-sound-latency: mkdtemp");
        return 2;
    }
    const std::string aOut = std::string(aTemplate) + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", aOut.c_str(), 1);

    // A loud 20 ms square: its first mixed buffer is never silent.
    std::map<uint16_t, Sound> aSounds;
    Sound& rTone = aSounds[1];
    for (int i = 0; i < 882; ++i)
        rTone.aSamples.push_back(int16_t((i / 50) % 2 ? 20000 : -20000));
    std::string aWhy;
    std::unique_ptr<SdlAudio> pAudio = SdlAudio::Open(aSounds, aWhy);
    if (!pAudio) {
        std::fprintf(stderr, "quorvan-sound-latency: %s\n", aWhy.c_str());
        return 2;
    }
    pAudio->WatchMix(OnMix, nullptr);
    std::vector<double> aMs;
    unsigned nSeed = 12345;
    for (int i = 0; i < nTrials; ++i) {
        // Starts at a different moment of the device's buffer each time.
        nSeed = nSeed * 1103515245u + 12345u;
        usleep(40000 + (nSeed >> 16) % 12000);
        gLoudAt = 0;
        const int64_t nStart = NowNs();
        pAudio->Start(1);
        while (gLoudAt == 0 && NowNs() - nStart < 1000000000)
            usleep(200);
        aMs.push_back(gLoudAt == 0 ? 1000.0 : double(gLoudAt - nStart) / 1e6);
    }
    pAudio->WatchMix(nullptr, nullptr);
    pAudio.reset();
    std::system(("rm -rf '" + std::string(aTemplate) + "'").c_str());

    std::sort(aMs.begin(), aMs.end());
    const double fBufferMs = 1000.0 * SdlAudio::kBufferFrames / SdlAudio::kRate;
    Row("Sound: start to mixed output, median", aMs[aMs.size() / 2], "ms", kGoalMs);
    Row("Sound: start to mixed output, worst of " + std::to_string(nTrials), aMs.back(), "ms", kGoalMs);
    Row("Sound: mixed to played, one device buffer", fBufferMs, "ms", kGoalMs);
    Row("Sound: opening without a device (no driver)", OpenFailureMs("no-such-driver"), "ms", kOpenGoalMs);
    Row("Sound: opening without a device (default drivers)", OpenFailureMs(nullptr), "ms", kOpenGoalMs);
    return 0;
}
