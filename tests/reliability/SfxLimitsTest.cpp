// The effect compiler's limits on work: voices per effect and the time rendered for one effect, each
// at its last allowed value and one past it. Past a limit the file is refused at the line of the voice
// that passed it, in one message, and nothing after it is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/packtool/SfxFile.h"

namespace {

// One voice of each length, each three lines ("wave", "freq", "length") and a "voice" line before
// every voice but the first: voice k (from 1) starts at line 4 * (k - 1) + 1.
std::string Voices(const std::vector<int>& rLengthsMs) {
    std::string a;
    for (size_t i = 0; i < rLengthsMs.size(); ++i) {
        if (i > 0)
            a += "voice\n";
        a += "wave square\nfreq 440\nlength " + std::to_string(rLengthsMs[i]) + "\n";
    }
    return a;
}

std::vector<int> Times(int nCount, int nLengthMs, int nLastMs = 0) {
    std::vector<int> a(size_t(nCount), nLengthMs);
    if (nLastMs > 0)
        a.push_back(nLastMs);
    return a;
}

struct LimitCase {
    const char* pName;
    std::vector<int> aLengthsMs;
    const char* pError; // empty: accepted
};

TEST(SfxLimitsTest, VoicesAndRenderedTimeAreBoundedAtBothSides) {
    static_assert(SFX_MAX_VOICES == 32 && SFX_MAX_RENDERED_MS == 60000, "the table is written for these");
    const LimitCase aCases[] = {
        {"32 voices", Times(32, 100), ""},
        {"33 voices", Times(33, 100),
         "fx.sfx:129: voice 33 is one too many; an effect has at most 32 voices"},
        {"60000 ms rendered", Times(6, 10000), ""},
        {"60001 ms rendered", Times(6, 10000, 1),
         "fx.sfx:25: the voices up to this one last 60001 ms together; an effect renders at most 60000 ms"},
        // The voices' lengths count, wherever they start: 5 voices at the same moment add up too.
        {"59999 ms rendered", Times(5, 10000, 9999), ""},
    };
    for (const LimitCase& r : aCases) {
        SfxEffect aEffect;
        std::vector<std::string> aErrors;
        const bool bOk = ParseSfx(Voices(r.aLengthsMs), "fx.sfx", aEffect, aErrors);
        if (*r.pError == '\0') {
            EXPECT_TRUE(bOk) << r.pName << ": " << (aErrors.empty() ? "" : aErrors[0]);
            EXPECT_EQ(aEffect.aVoices.size(), r.aLengthsMs.size()) << r.pName;
        } else {
            EXPECT_FALSE(bOk) << r.pName;
            ASSERT_EQ(aErrors.size(), 1u) << r.pName << ": expected one message, got " << aErrors.size();
            EXPECT_EQ(aErrors[0], r.pError) << r.pName;
        }
    }
}

// Past the voice limit nothing more is read: a file of many thousand voices, with a mistake far down,
// gives the one message of the limit, not one per voice or the later mistake's.
TEST(SfxLimitsTest, ALongFileStopsAtTheLimit) {
    std::string aText = Voices(Times(40000, 10000)) + "voice\nwave sine\n";
    SfxEffect aEffect;
    std::vector<std::string> aErrors;
    EXPECT_FALSE(ParseSfx(aText, "big.sfx", aEffect, aErrors));
    ASSERT_EQ(aErrors.size(), 1u);
    EXPECT_EQ(aErrors[0].rfind("big.sfx:25: the voices up to this one last 70000 ms", 0), 0u) << aErrors[0];
}

} // namespace
