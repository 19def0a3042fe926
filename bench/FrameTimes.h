#pragma once
// Frames timed one by one (manual time) for the frame benchmark, with the median of a run as the counter
// "median_us": a frame that another process interrupted then moves the figure no more than any other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration aDuration) {
    return std::chrono::duration<double>(aDuration).count();
}

inline double Median(std::vector<double> aValues) {
    if (aValues.empty())
        return 0;
    std::sort(aValues.begin(), aValues.end());
    const size_t n = aValues.size();
    return n % 2 ? aValues[n / 2] : (aValues[n / 2 - 1] + aValues[n / 2]) / 2;
}

// Per-iteration times, and their median.
class FrameTimes {
public:
    FrameTimes() { maTimes.reserve(1 << 16); }
    void Add(Clock::duration aDuration, benchmark::State& rState) {
        const double fSeconds = Seconds(aDuration);
        rState.SetIterationTime(fSeconds);
        maTimes.push_back(fSeconds);
    }
    void Report(benchmark::State& rState) {
        rState.counters["median_us"] = benchmark::Counter(Median(maTimes) * 1e6);
    }

private:
    std::vector<double> maTimes;
};
