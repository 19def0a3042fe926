// The WAV reader of resource packs: the formats a pack may use decode to their exact samples, everything
// else is refused with a one-line reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/WavFile.h"

namespace {

// Appends the four bytes lowest first, the order RIFF sizes and rates are stored in, whatever the
// byte order of the machine running the test: 44100 is 0xAC44 and becomes 44 AC 00 00.
void Put32(std::string& r, uint32_t n) {
    for (int k = 0; k < 4; ++k)
        r += char((n >> (8 * k)) & 0xFF);
}

// Builds one chunk: a four-character id, the body's length, then the body. The id goes in
// unchecked, so it must be exactly four characters, as in "fmt " with its trailing space, or
// everything after it shifts.
std::string Chunk(const std::string& rId, const std::string& rBody) {
    std::string a = rId;
    Put32(a, uint32_t(rBody.size()));
    a += rBody;
    // RIFF chunks start at even offsets, so an odd body gets a zero byte that the size field does
    // not count: "abc" records 3 but takes up 4 bytes after the chunk's 8-byte header.
    if (rBody.size() % 2)
        a += '\0';
    return a;
}

// Builds a format chunk with a 16-byte body, 24 bytes in all. A negative nBlock derives the frame
// size from channels and bits; any other value is written as given, which lets a test make the
// header contradict itself.
std::string Format(uint16_t nTag, uint16_t nChannels, uint32_t nRate, uint16_t nBits, int nBlock = -1) {
    // Bits are rounded up to whole bytes per sample: two channels of 16 bits give 4, one of 24
    // bits gives 3.
    const uint16_t nAlign = nBlock >= 0 ? uint16_t(nBlock) : uint16_t(nChannels * ((nBits + 7) / 8));
    std::string a;
    a += char(nTag & 0xFF), a += char(nTag >> 8);
    a += char(nChannels & 0xFF), a += char(nChannels >> 8);
    Put32(a, nRate);
    Put32(a, nRate * nAlign);
    a += char(nAlign & 0xFF), a += char(nAlign >> 8);
    a += char(nBits & 0xFF), a += char(nBits >> 8);
    return Chunk("fmt ", a);
}

std::string Riff(const std::string& rChunks) {
    std::string a = "RIFF";
    // The size counts "WAVE" and the chunks, but not "RIFF" or the size field itself. The first
    // chunk starts at byte 12, so one that follows a lone format chunk starts at byte 36, the
    // offset the refusal messages below name.
    Put32(a, uint32_t(4 + rChunks.size()));
    return a + "WAVE" + rChunks;
}

// The byte strings are built with an explicit length because they contain zero bytes, which would
// otherwise end them early. An 8-bit sample is unsigned with its middle at 128 and widens as (byte
// - 128) * 256, so 0xFF becomes 127 * 256 and 0x00 becomes -128 * 256.
TEST(Wav, PackFormatsDecodeToTheirSamples) {
    struct Case {
        const char* pName;
        std::string aBytes;
        int32_t nRate;
        int32_t nChannels;
        std::vector<int16_t> aSamples;
    } const aCases[] = {
        {"16-bit mono",
         Riff(Format(1, 1, 44100, 16) + Chunk("data", std::string("\x01\x00\xFF\xFF\x00\x80", 6))),
         44100,
         1,
         {1, -1, -32768}},
        {"8-bit mono, widened",
         Riff(Format(1, 1, 8000, 8) + Chunk("data", std::string("\x80\xFF\x00", 3))),
         8000,
         1,
         {0, 127 * 256, -128 * 256}},
        {"16-bit stereo",
         Riff(Format(1, 2, 22050, 16) + Chunk("data", std::string("\x10\x00\x20\x00", 4))),
         22050,
         2,
         {16, 32}},
        {"other chunks around the data, an odd one padded",
         Riff(Chunk("LIST", "abc") + Format(1, 1, 48000, 16) + Chunk("data", std::string("\x05\x00", 2)) +
              Chunk("id3 ", "x")),
         48000,
         1,
         {5}},
        {"a format chunk of 18 bytes",
         Riff(Chunk("fmt ", Format(1, 1, 44100, 16).substr(8) + std::string(2, '\0')) +
              Chunk("data", std::string("\x07\x00", 2))),
         44100,
         1,
         {7}},
    };
    for (const Case& r : aCases) {
        Sound aSound;
        std::string aWhy;
        // Stops at the first case that fails to decode, since the comparisons below need a decoded
        // sound.
        ASSERT_TRUE(respack::DecodeWav(r.aBytes, aSound, aWhy)) << r.pName << ": " << aWhy;
        EXPECT_EQ(aSound.nRate, r.nRate) << r.pName;
        EXPECT_EQ(aSound.nChannels, r.nChannels) << r.pName;
        EXPECT_EQ(aSound.aSamples, r.aSamples) << r.pName;
    }
}

TEST(Wav, EncodedSamplesDecodeUnchanged) {
    const std::vector<int16_t> aSamples = {0, 1, -1, 32767, -32768, 1234};
    // The count passed is of samples, not frames: six samples in two channels make the three
    // frames checked below.
    const std::string aBytes = respack::EncodeWav(aSamples.data(), aSamples.size(), 44100, 2);
    // The 44 bytes are the 12-byte RIFF header, the 24-byte format chunk and the data chunk's
    // 8-byte header; two bytes per sample follow.
    EXPECT_EQ(aBytes.size(), 44u + 2 * aSamples.size());
    Sound aSound;
    std::string aWhy;
    ASSERT_TRUE(respack::DecodeWav(aBytes, aSound, aWhy)) << aWhy;
    EXPECT_EQ(aSound.aSamples, aSamples);
    EXPECT_EQ(aSound.nChannels, 2);
    EXPECT_EQ(aSound.Frames(), 3u);
}

// Apart from the fault under test, the cases keep the rest plausible, so that the expected reason
// is the one reported: the 24-bit case holds 6 bytes, two whole frames, and the six-channel case
// 12 bytes, one whole frame. In the last case the chunk claims 65535 bytes, and the unprintable
// characters of its id must come out as question marks to keep the reason on one line.
TEST(Wav, BrokenOrForeignFilesAreRefusedWithOneReason) {
    const std::string aData = Chunk("data", std::string(4, '\0'));
    const std::string aGood = Riff(Format(1, 1, 44100, 16) + aData);
    // 10001 ms at 8000 frames a second, 8-bit.
    const std::string aLong = Riff(Format(1, 1, 8000, 8) + Chunk("data", std::string(80008, '\x80')));
    struct Case {
        const char* pName;
        std::string aBytes;
        const char* pWhy;
    } const aCases[] = {
        {"empty file", "", "is not a WAV file (no RIFF WAVE header)"},
        {"a PNG", "\x89PNG\r\n\x1A\n0123456789", "is not a WAV file (no RIFF WAVE header)"},
        {"cut in the header", std::string("RIFF\x10\x00", 6),
         "is truncated (6 bytes, within the RIFF header)"},
        {"cut in the data", aGood.substr(0, aGood.size() - 1),
         "is truncated (the file ends inside chunk data at byte 36)"},
        {"no data chunk", Riff(Format(1, 1, 44100, 16)), "has no sound data (no data chunk)"},
        {"no format chunk", Riff(aData), "is damaged (the data chunk comes before the format chunk)"},
        {"format chunk too short", Riff(Chunk("fmt ", std::string(14, '\0')) + aData),
         "is damaged (format chunk of 14 bytes; at least 16 are needed)"},
        {"frame size that does not fit", Riff(Format(1, 2, 44100, 16, 2) + aData),
         "is damaged (frames of 2 bytes do not hold 2 channels of 16 bits)"},
        {"data ending inside a frame", Riff(Format(1, 2, 44100, 16) + Chunk("data", std::string(6, '\0'))),
         "is damaged (the data chunk ends inside a frame)"},
        {"floating point", Riff(Format(3, 1, 44100, 32) + aData),
         "is not plain PCM (format tag 0x0003); save it as 16-bit PCM"},
        {"24 bits", Riff(Format(1, 1, 44100, 24) + Chunk("data", std::string(6, '\0'))),
         "has 24 bits per sample; 8 or 16 are allowed"},
        {"six channels", Riff(Format(1, 6, 44100, 16) + Chunk("data", std::string(12, '\0'))),
         "has 6 channels; mono or stereo are allowed"},
        {"rate too low", Riff(Format(1, 1, 4000, 16) + aData),
         "has a rate of 4000 Hz; 8000 to 96000 are allowed"},
        {"rate too high", Riff(Format(1, 1, 192000, 16) + aData),
         "has a rate of 192000 Hz; 8000 to 96000 are allowed"},
        {"no samples", Riff(Format(1, 1, 44100, 16) + Chunk("data", "")), "holds no samples"},
        {"longer than ten seconds", aLong, "lasts 10001 ms; at most 10000 are allowed"},
        {"chunk id with a line break",
         Riff(Format(1, 1, 44100, 16) + "\n\r\x01x" + std::string("\xFF\xFF\x00\x00", 4)),
         "is truncated (the file ends inside chunk ???x at byte 36)"},
    };
    for (const Case& r : aCases) {
        // A new sound for each case, so the check for empty samples cannot be upset by an earlier
        // one.
        Sound aSound;
        std::string aWhy;
        EXPECT_FALSE(respack::DecodeWav(r.aBytes, aSound, aWhy)) << r.pName;
        EXPECT_EQ(aWhy, r.pWhy) << r.pName;
        EXPECT_TRUE(aSound.aSamples.empty()) << r.pName;
    }
}

// The rate and the length at both ends: the last value allowed decodes, the first past it is refused.
TEST(Wav, RateAndLengthAtBothEnds) {
    // One byte makes one frame here, so the length in milliseconds is nFrames * 1000 / nRate. The
    // rate cases use just 10 frames, far from the length limit.
    auto Mono8 = [](uint32_t nRate, size_t nFrames) {
        return Riff(Format(1, 1, nRate, 8) + Chunk("data", std::string(nFrames, '\x80')));
    };
    // Lengths past the limit are reported rounded up: 80001 frames at 8000 Hz last 10000.125 ms
    // and read as 10001. The stereo case has 960000 frames of 4 bytes, exactly ten seconds, and
    // would be refused if samples were counted as frames.
    struct Case {
        const char* pName;
        std::string aBytes;
        const char* pWhy; // empty: decodes
    } const aCases[] = {
        {"7999 Hz", Mono8(7999, 10), "has a rate of 7999 Hz; 8000 to 96000 are allowed"},
        {"8000 Hz", Mono8(8000, 10), ""},
        {"96000 Hz", Mono8(96000, 10), ""},
        {"96001 Hz", Mono8(96001, 10), "has a rate of 96001 Hz; 8000 to 96000 are allowed"},
        {"one frame", Mono8(44100, 1), ""},
        {"10000 ms at 8000 Hz", Mono8(8000, 80000), ""},
        {"a frame past 10000 ms at 8000 Hz", Mono8(8000, 80001), "lasts 10001 ms; at most 10000 are allowed"},
        {"10000 ms at 44100 Hz", Mono8(44100, 441000), ""},
        {"a frame past 10000 ms at 44100 Hz", Mono8(44100, 441001),
         "lasts 10001 ms; at most 10000 are allowed"},
        {"10000 ms of stereo at 96000 Hz",
         Riff(Format(1, 2, 96000, 16) + Chunk("data", std::string(size_t(960000) * 4, '\0'))), ""},
    };
    for (const Case& r : aCases) {
        Sound aSound;
        std::string aWhy;
        const bool bOk = respack::DecodeWav(r.aBytes, aSound, aWhy);
        if (*r.pWhy == '\0') {
            EXPECT_TRUE(bOk) << r.pName << " must decode: " << aWhy;
        } else {
            EXPECT_FALSE(bOk) << r.pName << " must be refused";
            EXPECT_EQ(aWhy, r.pWhy) << r.pName;
        }
    }
}

} // namespace
