#pragma once
// WAV files, the sounds of a resource pack, checked and decoded from byte buffers. Nothing here touches
// the file system, so tests and fuzzers feed these functions any bytes.
//
// A pack's WAV holds uncompressed PCM (format tag 1), 8-bit unsigned or 16-bit signed samples, one or
// two channels, at 8000 to 96000 frames a second, and lasts at most MAX_SOUND_MS.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Sound.h"

namespace respack {

// A WAV file of a pack may hold at most this many bytes, and all of them together at most the pack
// budget's WAV bytes.
constexpr size_t MAX_WAV_FILE_BYTES = size_t(4) << 20;
constexpr uint64_t MAX_PACK_WAV_BYTES = uint64_t(64) << 20;
// Longest sound, and the range of sample rates a pack may use.
constexpr int32_t MAX_SOUND_MS = 10000;
constexpr int32_t MIN_SOUND_RATE = 8000;
constexpr int32_t MAX_SOUND_RATE = 96000;

// What a WAV file's header chunks say.
struct WavHeader {
    int32_t nFormat = 0; // format tag; 1 is PCM
    int32_t nChannels = 0;
    int32_t nRate = 0;
    int32_t nBits = 0;
    uint32_t nFrames = 0; // whole frames in the data chunk
    size_t nDataOffset = 0;
};

// Walks the RIFF chunks: the RIFF/WAVE signature, a format chunk before the data chunk, every chunk whole
// within the file. Says nothing yet about whether the format is one a pack may use. On failure returns
// false and sets rWhy ("is not a WAV file ...", "is truncated ...", "is damaged ...").
bool InspectWav(std::string_view aBytes, WavHeader& rHeader, std::string& rWhy);

// InspectWav, then the format and length rules above. On failure returns false and sets rWhy as
// DecodeWav does.
bool CheckWav(std::string_view aBytes, WavHeader& rHeader, std::string& rWhy);

// The data chunk of a file of rHeader (one CheckWav passed) holds its samples as a backend plays them:
// 16-bit, in this machine's byte order, at an even offset.
bool SamplesAsPlayed(const WavHeader& rHeader);

// CheckWav, then on success fills rSound with the samples, 8-bit
// ones widened to 16 bits. On failure returns false, leaves rSound empty and sets rWhy, a phrase that
// follows the file's name ("has 24 bits per sample; ...").
bool DecodeWav(std::string_view aBytes, Sound& rSound, std::string& rWhy);

// A 16-bit PCM WAV file of the samples (interleaved when nChannels is 2): the 44-byte canonical header and
// the data, nothing else, so that the same samples always give the same bytes.
std::string EncodeWav(const int16_t* pSamples, size_t nSamples, int32_t nRate, int32_t nChannels);

} // namespace respack
