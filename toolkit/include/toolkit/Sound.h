#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A sound as a pack holds it, ready for a backend to play: 16-bit signed samples at nRate frames a
// second, the two channels interleaved when there are two.
struct Sound {
    int32_t nRate = 44100;
    int32_t nChannels = 1;
    std::vector<int16_t> aSamples;

    size_t Frames() const { return nChannels > 0 ? aSamples.size() / size_t(nChannels) : 0; }
    // Whole milliseconds the sound lasts, rounded up.
    int64_t Milliseconds() const { return nRate > 0 ? (int64_t(Frames()) * 1000 + nRate - 1) / nRate : 0; }
};
