// Fuzzes the path a pack's sound takes: the chunk walk, the format and length rules and the decode.
// A decoded sound must be one a pack may hold and carry exactly its frames' samples.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "toolkit/Sound.h"
#include "toolkit/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    using fuzzcheck::Require;
    const std::string_view aBytes(reinterpret_cast<const char*>(pData), nSize);
    respack::WavHeader aHeader;
    std::string aWhy;
    const bool bInspected = respack::InspectWav(aBytes, aHeader, aWhy);
    Require(bInspected || (!aWhy.empty() && aWhy.find('\n') == std::string::npos),
            "a refused WAV gets no one-line reason");
    if (bInspected)
        Require(aHeader.nDataOffset <= nSize, "the data starts past the end of the file");

    Sound aSound;
    aWhy.clear();
    if (respack::DecodeWav(aBytes, aSound, aWhy)) {
        Require(bInspected, "a WAV the chunk walk refused was decoded");
        Require(aSound.nChannels == 1 || aSound.nChannels == 2,
                "a decoded sound has a channel count a pack refuses");
        Require(aSound.nRate >= respack::MIN_SOUND_RATE && aSound.nRate <= respack::MAX_SOUND_RATE,
                "a decoded sound has a rate a pack refuses");
        Require(aSound.Frames() == aHeader.nFrames && aSound.aSamples.size() % size_t(aSound.nChannels) == 0,
                "a decoded sound does not hold its frames");
        Require(aSound.Milliseconds() <= respack::MAX_SOUND_MS, "a decoded sound is longer than allowed");
        // What the pack tool writes, the reader takes back unchanged.
        const std::string aAgain = respack::EncodeWav(aSound.aSamples.data(), aSound.aSamples.size(),
                                                      aSound.nRate, aSound.nChannels);
        Sound aBack;
        Require(respack::DecodeWav(aAgain, aBack, aWhy) && aBack.aSamples == aSound.aSamples,
                "a re-encoded sound does not decode to the same samples");
    } else {
        Require(aSound.aSamples.empty(), "a refused WAV leaves samples behind");
        Require(!aWhy.empty() && aWhy.find('\n') == std::string::npos,
                "a refused WAV gets no one-line reason");
    }
    return 0;
}
