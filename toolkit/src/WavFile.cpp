/*
 * Reads, checks and writes WAV files held in memory. InspectWav walks the chunks and fills the
 * header, CheckWav adds the limits on format, rate and length, and DecodeWav turns what passes
 * into 16-bit samples. EncodeWav goes the other way. The readers report failure by returning false
 * with the reason in rWhy, worded to follow a file name.
 */
#include "toolkit/WavFile.h"

#include <bit>
#include <cstdio>

namespace respack {

namespace {

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t Read32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t Read16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

void Put32(std::string& r, uint32_t n) {
    for (int k = 0; k < 4; ++k)
        r += char((n >> (8 * k)) & 0xFF);
}

void Put16(std::string& r, uint16_t n) {
    r += char(n & 0xFF);
    r += char(n >> 8);
}

// A chunk id for a message: printable ASCII as it is, anything else as '?', so the message stays one line.
std::string ShowId(const unsigned char* p) {
    std::string a(reinterpret_cast<const char*>(p), 4);
    for (char& c : a)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return a;
}

} // namespace

// Checks the structure alone, so a well-formed file in an unsupported format still passes. Only
// the first format and data chunks count; others are skipped. After a failure rHeader may be
// partly filled.
bool InspectWav(std::string_view aBytes, WavHeader& rHeader, std::string& rWhy) {
    const auto* p = reinterpret_cast<const unsigned char*>(aBytes.data());
    const size_t n = aBytes.size();
    rHeader = WavHeader();
    // The length test comes first and keeps both four-byte looks within the text.
    if (n < 12 || std::string_view(aBytes.data(), 4) != "RIFF" ||
        std::string_view(aBytes.data() + 8, 4) != "WAVE") {
        // Tells a cut file from a foreign one: the three bytes "RIF" are truncated, "abc" is not a
        // WAV file. An empty text would match as well, hence the test for n > 0 below.
        const bool bCut = n < 12 && std::string_view("RIFF").substr(0, n < 4 ? n : 4) == aBytes.substr(0, 4);
        rWhy = bCut && n > 0 ? "is truncated (" + std::to_string(n) + " bytes, within the RIFF header)"
                             : "is not a WAV file (no RIFF WAVE header)";
        return false;
    }
    bool bFormat = false;
    bool bData = false;
    size_t nPos = 12;
    // Fewer than eight bytes after the last chunk cannot be a chunk; writers leave such padding behind.
    while (n - nPos >= 8) {
        // Unprintable bytes have become '?', which occurs in neither id compared below, so the
        // replacement cannot cause a false match.
        const std::string aId = ShowId(p + nPos);
        const uint32_t nLen = Read32(p + nPos + 4);
        // Compared with what is left rather than added to nPos, so a huge length cannot overflow.
        // This also keeps the later reads of the body in bounds.
        if (nLen > n - nPos - 8) {
            rWhy =
                "is truncated (the file ends inside chunk " + aId + " at byte " + std::to_string(nPos) + ")";
            return false;
        }
        const unsigned char* pBody = p + nPos + 8;
        if (aId == "fmt " && !bFormat) {
            if (bData) {
                rWhy = "is damaged (the format chunk comes after the data chunk)";
                return false;
            }
            if (nLen < 16) {
                rWhy =
                    "is damaged (format chunk of " + std::to_string(nLen) + " bytes; at least 16 are needed)";
                return false;
            }
            rHeader.nFormat = Read16(pBody);
            rHeader.nChannels = Read16(pBody + 2);
            // Without its top bit the value fits int32_t and is never negative.
            rHeader.nRate = int32_t(Read32(pBody + 4) & 0x7FFFFFFF);
            const int32_t nBlock = Read16(pBody + 12);
            rHeader.nBits = Read16(pBody + 14);
            // Bits are rounded up to whole bytes: 16-bit stereo needs 2 * ((16 + 7) / 8) = 4 bytes
            // per frame. Other formats pass unchecked, and CheckWav then refuses them by their
            // tag.
            if (rHeader.nFormat == 1 &&
                (rHeader.nChannels == 0 || nBlock != rHeader.nChannels * ((rHeader.nBits + 7) / 8))) {
                rWhy = "is damaged (frames of " + std::to_string(nBlock) + " bytes do not hold " +
                       std::to_string(rHeader.nChannels) + " channels of " + std::to_string(rHeader.nBits) +
                       " bits)";
                return false;
            }
            bFormat = true;
        } else if (aId == "data" && !bData) {
            if (!bFormat) {
                rWhy = "is damaged (the data chunk comes before the format chunk)";
                return false;
            }
            const uint32_t nBlock = uint32_t(rHeader.nChannels) * uint32_t((rHeader.nBits + 7) / 8);
            // No channels or no bits give a block of 0; nFrames then stays 0 and the division is
            // avoided.
            if (nBlock > 0) {
                // With 4-byte frames, 10 bytes of data leave 2 over and are refused.
                if (nLen % nBlock != 0) {
                    rWhy = "is damaged (the data chunk ends inside a frame)";
                    return false;
                }
                rHeader.nFrames = nLen / nBlock;
            }
            rHeader.nDataOffset = nPos + 8;
            bData = true;
        }
        nPos += 8 + size_t(nLen);
        if (nLen % 2 == 1 && nPos < n) // chunks are padded to an even length; a missing last pad is forgiven
            ++nPos;
    }
    if (!bFormat) {
        rWhy = "is damaged (no format chunk)";
        return false;
    }
    if (!bData) {
        rWhy = "has no sound data (no data chunk)";
        return false;
    }
    return true;
}

// Stops at the first limit broken, so rWhy names one reason. aHeader is filled even when a limit
// refuses the file.
bool CheckWav(std::string_view aBytes, WavHeader& aHeader, std::string& rWhy) {
    if (!InspectWav(aBytes, aHeader, rWhy))
        return false;
    if (aHeader.nFormat != 1) {
        char aTag[16];
        std::snprintf(aTag, sizeof aTag, "0x%04X", unsigned(aHeader.nFormat));
        rWhy = std::string("is not plain PCM (format tag ") + aTag + "); save it as 16-bit PCM";
        return false;
    }
    if (aHeader.nBits != 8 && aHeader.nBits != 16) {
        rWhy = "has " + std::to_string(aHeader.nBits) + " bits per sample; 8 or 16 are allowed";
        return false;
    }
    if (aHeader.nChannels != 1 && aHeader.nChannels != 2) {
        rWhy = "has " + std::to_string(aHeader.nChannels) + " channels; mono or stereo are allowed";
        return false;
    }
    if (aHeader.nRate < MIN_SOUND_RATE || aHeader.nRate > MAX_SOUND_RATE) {
        rWhy = "has a rate of " + std::to_string(aHeader.nRate) + " Hz; " + std::to_string(MIN_SOUND_RATE) +
               " to " + std::to_string(MAX_SOUND_RATE) + " are allowed";
        return false;
    }
    if (aHeader.nFrames == 0) {
        rWhy = "holds no samples";
        return false;
    }
    // Multiplied out in 64 bits, so a fraction of a millisecond too much is noticed. The message
    // rounds up to match: 44101 frames at 44100 Hz show as 1001 ms, not 1000.
    if (uint64_t(aHeader.nFrames) * 1000 > uint64_t(MAX_SOUND_MS) * uint64_t(aHeader.nRate)) {
        const uint64_t nMs =
            (uint64_t(aHeader.nFrames) * 1000 + uint64_t(aHeader.nRate) - 1) / uint64_t(aHeader.nRate);
        rWhy =
            "lasts " + std::to_string(nMs) + " ms; at most " + std::to_string(MAX_SOUND_MS) + " are allowed";
        return false;
    }
    return true;
}

// Tells whether the file's sample bytes already have the layout of int16_t in memory. The offset
// is tested relative to the file's start, so the buffer itself must be aligned too.
bool SamplesAsPlayed(const WavHeader& rHeader) {
    return std::endian::native == std::endian::little && rHeader.nFormat == 1 && rHeader.nBits == 16 &&
           rHeader.nDataOffset % alignof(int16_t) == 0;
}

bool DecodeWav(std::string_view aBytes, Sound& rSound, std::string& rWhy) {
    rSound = Sound();
    // A failed decode leaves a sound with no channels and no samples.
    rSound.nChannels = 0;
    WavHeader aHeader;
    if (!CheckWav(aBytes, aHeader, rWhy))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(aBytes.data()) + aHeader.nDataOffset;
    const size_t nSamples = size_t(aHeader.nFrames) * size_t(aHeader.nChannels);
    rSound.aSamples.resize(nSamples);
    // Eight-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512. Sixteen-bit ones are taken over unchanged.
    for (size_t i = 0; i < nSamples; ++i)
        rSound.aSamples[i] =
            aHeader.nBits == 8 ? int16_t((int32_t(p[i]) - 128) * 256) : int16_t(Read16(p + 2 * i));
    rSound.nRate = aHeader.nRate;
    rSound.nChannels = aHeader.nChannels;
    return true;
}

// nSamples counts the values of all channels together, not frames. The size fields have 32 bits,
// so nSamples * 2 + 36 must fit in them.
std::string EncodeWav(const int16_t* pSamples, size_t nSamples, int32_t nRate, int32_t nChannels) {
    const uint32_t nData = uint32_t(nSamples * 2);
    std::string a;
    a.reserve(44 + nData);
    a += "RIFF";
    // The size leaves out the first 8 of the 44 header bytes: 100 samples give 200 bytes of data
    // and 236 here.
    Put32(a, 36 + nData);
    a += "WAVEfmt ";
    Put32(a, 16);
    Put16(a, 1);
    Put16(a, uint16_t(nChannels));
    Put32(a, uint32_t(nRate));
    // Bytes per second: 44100 Hz in stereo gives 176400.
    Put32(a, uint32_t(nRate) * uint32_t(nChannels) * 2);
    Put16(a, uint16_t(nChannels * 2));
    Put16(a, 16);
    a += "data";
    Put32(a, nData);
    for (size_t i = 0; i < nSamples; ++i)
        Put16(a, uint16_t(pSamples[i]));
    return a;
}

} // namespace respack
