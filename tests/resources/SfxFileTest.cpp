// The effect synthesiser: effect text becomes exact samples, bad text is refused line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/packtool/SfxFile.h"

namespace {

std::string Join(const std::vector<std::string>& rLines) {
    std::string a;
    for (const std::string& r : rLines)
        a += "\n  " + r;
    return a.empty() ? " (none)" : a;
}

std::vector<int16_t> Render(const std::string& rText) {
    SfxEffect aEffect;
    std::vector<std::string> aErrors;
    EXPECT_TRUE(ParseSfx(rText, "t.sfx", aEffect, aErrors)) << rText << Join(aErrors);
    return RenderSfx(aEffect);
}

// Sign changes of the samples: two per period of a plain wave.
int Crossings(const std::vector<int16_t>& r, size_t nFrom, size_t nTo) {
    int n = 0;
    for (size_t i = nFrom + 1; i < nTo; ++i)
        n += (r[i - 1] < 0) != (r[i] < 0);
    return n;
}

TEST(Sfx, SquareWaveHasItsPitchDutyAndVolume) {
    // 441 Hz: a period of exactly 100 samples; duty 25: 25 high, 75 low.
    const std::vector<int16_t> a = Render("wave square\nfreq 441\nduty 25\nlength 100\nvolume 50\n");
    ASSERT_EQ(a.size(), 4410u);
    EXPECT_EQ(std::count(a.begin(), a.begin() + 100, int16_t(16383)), 25);
    EXPECT_EQ(std::count(a.begin(), a.begin() + 100, int16_t(-16383)), 75);
    EXPECT_EQ(Crossings(a, 0, a.size()), 2 * 44); // 44.1 periods; the last one does not fall
}

TEST(Sfx, EnvelopeShapesTheLevel) {
    // A 2205 Hz square (20 samples a period) so that every 10th sample is a high one.
    const std::vector<int16_t> a = Render(
        "wave square\nfreq 2205\nlength 100\nattack 10\ndecay 10\nsustain 50\nrelease 20\nvolume 100\n");
    ASSERT_EQ(a.size(), 4410u);
    struct Point {
        size_t nAt;
        int32_t nLevel; // magnitude expected, to within a tenth of a percent of full scale
    } const aPoints[] = {
        {0, 0},        // silence before the attack
        {220, 16383},  // half-way up the 441-sample attack
        {441, 32767},  // full at its end
        {661, 24575},  // half-way down the decay to 50 percent
        {1000, 16383}, // sustain
        {3528, 16383}, // the release starts 882 samples before the end
        {3969, 8191},  // half-way through it
    };
    for (const Point& r : aPoints)
        EXPECT_NEAR(std::abs(a[r.nAt]), r.nLevel, 40) << "sample " << r.nAt;
    EXPECT_LE(std::abs(a.back()), 40);
}

TEST(Sfx, SlideVoicesOffsetsAndNotes) {
    // A glide from 441 to 882 Hz in 100 ms: on average 551.25 Hz in the first half, 771.75 in the second.
    const std::vector<int16_t> aSlide = Render("wave saw\nfreq 441\nslide 882\nlength 100\nvolume 100\n");
    EXPECT_NEAR(Crossings(aSlide, 0, 2205), 2 * 27.6, 2);
    EXPECT_NEAR(Crossings(aSlide, 2205, 4410), 2 * 38.6, 2);
    // A note name is its equal-tempered frequency: A4 is 440 Hz, A5 880 Hz.
    const std::vector<int16_t> aNote = Render("wave square\nfreq A5\nlength 1000\n");
    EXPECT_NEAR(Crossings(aNote, 0, aNote.size()), 2 * 880, 2);
    // A second voice starting at 50 ms adds to the first from there on.
    const std::vector<int16_t> aTwo = Render(
        "wave square\nfreq 441\nlength 100\nvolume 20\nvoice\nwave square\nfreq 441\nat 50\nlength 100\n"
        "volume 20\n");
    ASSERT_EQ(aTwo.size(), size_t(4410 + 2205));
    EXPECT_EQ(aTwo[1], 6553);
    EXPECT_EQ(aTwo[2205 + 1], 2 * 6553);
    EXPECT_EQ(aTwo[4410 + 1], 6553);
}

TEST(Sfx, NoiseIsTheSameForTheSameSeed) {
    const std::string aText = "wave noise\nfreq 8000\nlength 50\nseed 7\n";
    EXPECT_EQ(Render(aText), Render(aText));
    const std::vector<int16_t> aOther = Render("wave noise\nfreq 8000\nlength 50\nseed 8\n");
    EXPECT_NE(Render(aText), aOther);
    const std::vector<int16_t> a = Render(aText);
    // Sample and hold at 8000 Hz over 44100: a new level about every 5.5 samples.
    int nChanges = 0;
    for (size_t i = 1; i < a.size(); ++i)
        nChanges += a[i] != a[i - 1];
    EXPECT_NEAR(nChanges, 400, 2);
}

TEST(Sfx, MixIsClippedNotWrapped) {
    const std::vector<int16_t> a = Render(
        "wave square\nfreq 441\nlength 10\nvolume 100\nvoice\nwave square\nfreq 441\nlength 10\nvolume "
        "100\n");
    EXPECT_EQ(a[0], 32767);
    EXPECT_EQ(a[60], -32767);
}

TEST(Sfx, BadTextNamesFileAndLine) {
    struct Case {
        const char* pText;
        std::vector<std::string> aErrors;
    } const aCases[] = {
        {"", {"t.sfx: no voice; an effect needs at least wave, freq and length"}},
        {"# only a comment\n", {"t.sfx: no voice; an effect needs at least wave, freq and length"}},
        {"wave sine\nfreq 440\nlength 10\n",
         {"t.sfx:1: wave \"sine\" is not square, triangle, saw or noise"}},
        {"freq 10\nlength 10\n",
         {"t.sfx:1: freq \"10\" is not a frequency from 20 to 20000 Hz (at most two decimals) or a note such "
          "as "
          "A4, C#5, Eb3"}},
        {"freq 440.125\nlength 10\n",
         {"t.sfx:1: freq \"440.125\" is not a frequency from 20 to 20000 Hz (at most two decimals) or a note "
          "such as A4, C#5, Eb3"}},
        {"freq H4\nlength 10\n",
         {"t.sfx:1: freq \"H4\" is not a frequency from 20 to 20000 Hz (at most two decimals) or a note such "
          "as "
          "A4, C#5, Eb3"}},
        {"freq 440\n", {"t.sfx:1: voice has no length"}},
        {"length 10\nvolume 20\n", {"t.sfx:1: voice has no freq"}},
        {"freq 440\nlength 10\nfreq 220\n", {"t.sfx:3: freq given twice in one voice, first at line 1"}},
        {"freq 440\nlength 0\n", {"t.sfx:2: length \"0\" is not a whole number from 1 to 10000 ms"}},
        {"freq 440\nlength 10\nvolume 101\n",
         {"t.sfx:3: volume \"101\" is not a whole number from 0 to 100 percent"}},
        {"freq 440\nlength 10\nvibrato 8\n", {"t.sfx:3: vibrato takes two values, got 1"}},
        {"freq 440\nlength 10\nvibrato 0 60\n",
         {"t.sfx:3: vibrato rate \"0\" is not a whole number from 1 to 50 Hz",
          "t.sfx:3: vibrato depth \"60\" is not a whole number from 1 to 50 percent"}},
        {"wave noise\nfreq 440\nlength 10\nduty 20\n", {"t.sfx:4: duty applies to square waves only"}},
        {"freq 440\nlength 10\nseed 3\n", {"t.sfx:3: seed applies to noise only"}},
        {"freq 440\nlength 10\npitch 3\n",
         {"t.sfx:3: unknown key \"pitch\"; expected wave, freq, slide, duty, vibrato, length, attack, decay, "
          "sustain, release, volume, lowpass, at, seed or voice"}},
        {"voice\nfreq 440\nlength 10\n", {"t.sfx:1: voice with nothing before it; it separates two voices"}},
        {"freq 440\nlength 6000\nvoice\nfreq 440\nat 5000\nlength 6000\n",
         {"t.sfx:4: voice ends 11000 ms into the effect; at most 10000 are allowed"}},
    };
    for (const Case& r : aCases) {
        SfxEffect aEffect;
        std::vector<std::string> aErrors;
        EXPECT_FALSE(ParseSfx(r.pText, "t.sfx", aEffect, aErrors)) << r.pText;
        EXPECT_EQ(aErrors, r.aErrors) << r.pText << "gave:" << Join(aErrors);
    }
}

TEST(Sfx, CommentsAfterValuesAndCarriageReturnsAreAllowed) {
    EXPECT_EQ(Render("wave square   # the lead\r\nfreq 441\r\n\r\nlength 10 # ms\r\n"),
              Render("wave square\nfreq 441\nlength 10\n"));
}

} // namespace
