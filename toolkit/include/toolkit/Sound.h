#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A sound as a pack holds it, ready for a backend to play: 16-bit signed samples at nRate frames a
// second, the two channels interleaved when there are two. The samples are aSamples, or, for a pack's
// file that holds them as they are played, a read-only mapping of that file (SetMapped): its pages are
// read from the file when the sound first plays, so sounds that never play take no memory.
struct Sound {
    int32_t nRate = 44100;
    int32_t nChannels = 1;
    std::vector<int16_t> aSamples;

    // Plays nCount samples from pSamples, which lie in what pKeep holds, in place of aSamples.
    void SetMapped(std::shared_ptr<const void> pKeep, const int16_t* pSamples, size_t nCount) {
        aSamples.clear();
        aSamples.shrink_to_fit();
        mpKeep = std::move(pKeep);
        mpMapped = pSamples;
        mnMapped = nCount;
    }
    std::span<const int16_t> Samples() const {
        return mpKeep ? std::span<const int16_t>(mpMapped, mnMapped) : std::span<const int16_t>(aSamples);
    }
    size_t Frames() const { return nChannels > 0 ? Samples().size() / size_t(nChannels) : 0; }
    // Whole milliseconds the sound lasts, rounded up.
    int64_t Milliseconds() const { return nRate > 0 ? (int64_t(Frames()) * 1000 + nRate - 1) / nRate : 0; }

private:
    std::shared_ptr<const void> mpKeep;
    const int16_t* mpMapped = nullptr;
    size_t mnMapped = 0;
};
