// The values of effect text at their ends: every note name the text knows (each letter, sharp and flat,
// in every octave, the ones whose octave wraps and the ones refused at the ends of the range), the
// frequencies in Hz, and every numbered key at its last allowed value and its first refused one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/packtool/SfxFile.h"

namespace {

struct Parsed {
    bool bOk = false;
    SfxEffect aEffect;
    std::vector<std::string> aErrors;
};

Parsed Parse(const std::string& rText) {
    Parsed a;
    a.bOk = ParseSfx(rText, "t.sfx", a.aEffect, a.aErrors);
    return a;
}

std::string FirstError(const Parsed& r) {
    return r.aErrors.empty() ? "(none)" : r.aErrors[0];
}

// The frequency of a one-voice effect "freq VALUE", in hundredths of a Hz; -1 when it is refused.
int64_t Frequency(const std::string& rValue) {
    const Parsed a = Parse("freq " + rValue + "\nlength 10\n");
    if (!a.bOk)
        return -1;
    return a.aEffect.aVoices.at(0).nFreq;
}

std::string FrequencyRefused(const std::string& rValue) {
    return "t.sfx:1: freq \"" + rValue +
           "\" is not a frequency from 20 to 20000 Hz (at most two decimals) or a note such as A4, C#5, Eb3";
}

// Notes whose value is worth seeing: the tuning note, the wraps into the next and the previous octave,
// the lowest and highest that are allowed and the first ones refused past them.
TEST(SfxValues, NotesAtTheTurnsAndEnds) {
    const struct {
        const char* pNote;
        int64_t nHundredths; // -1: refused
    } kCases[] = {
        {"A4", 44000},  {"A5", 88000},  {"A0", 2750},   {"C4", 26163},  {"B3", 24694},  {"Cb4", 24694},
        {"B#3", 26163}, {"E#4", 34923}, {"Fb4", 32963}, {"Ab4", 41531}, {"G#4", 41531}, {"E0", 2060},
        {"Eb0", -1},    {"D#0", -1},    {"C0", -1},     {"Cb0", -1},    {"B8", 790213}, {"Bb8", 745862},
        {"C8", 418601}, {"B#8", -1},    {"C9", -1},     {"a4", -1},     {"A", -1},      {"A#", -1},
        {"Ax4", -1},    {"A#10", -1},   {"H4", -1},     {"A-1", -1},    {"Cb#4", -1},
    };
    for (const auto& r : kCases) {
        EXPECT_EQ(Frequency(r.pNote), r.nHundredths) << "note " << r.pNote;
        if (r.nHundredths < 0) {
            EXPECT_EQ(FirstError(Parse(std::string("freq ") + r.pNote + "\nlength 10\n")),
                      FrequencyRefused(r.pNote));
        }
    }
}

// Every name: seven letters, plain, sharp and flat, octaves 0 to 8. A sharp B and a flat C move into the
// next and the previous octave; a name past octave 8 or below 20 Hz is refused.
TEST(SfxValues, EveryNoteNameIsItsEqualTemperedPitch) {
    const char kLetters[] = "CDEFGAB";
    const int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    int nAccepted = 0;
    for (int nLetter = 0; nLetter < 7; ++nLetter) {
        for (int nShift : {0, 1, -1}) {
            for (int nOctave = 0; nOctave <= 8; ++nOctave) {
                std::string aName(1, kLetters[nLetter]);
                if (nShift != 0)
                    aName += nShift > 0 ? '#' : 'b';
                aName += char('0' + nOctave);
                // Semitones from C0; A4 (57) is 440 Hz.
                const int nSemis = nOctave * 12 + kSemitones[nLetter] + nShift;
                const double fHz = 440.0 * std::pow(2.0, (nSemis - 57) / 12.0);
                const bool bInRange = nSemis >= 0 && nSemis <= 8 * 12 + 11 && fHz >= 20.0;
                const int64_t nGot = Frequency(aName);
                if (!bInRange) {
                    EXPECT_EQ(nGot, -1) << aName << " (" << fHz << " Hz) must be refused";
                    continue;
                }
                ++nAccepted;
                EXPECT_NEAR(double(nGot), fHz * 100.0, 1.0) << aName << " must be " << fHz << " Hz";
            }
        }
    }
    // 7 * 3 * 9 names, less Cb0 and B#8, whose octaves fall out of the range, and the six below 20 Hz
    // (C0, C#0, Db0, D0, D#0, Eb0).
    EXPECT_EQ(nAccepted, 7 * 3 * 9 - 2 - 6);
}

TEST(SfxValues, FrequenciesInHzAtTheirEnds) {
    const struct {
        const char* pValue;
        int64_t nHundredths; // -1: refused
    } kCases[] = {
        {"20", 2000},         {"19.99", -1},   {"20.00", 2000},  {"20000", 2000000}, {"20000.01", -1},
        {"20000.0", 2000000}, {"20001", -1},   {"440.5", 44050}, {"440.05", 44005},  {"440.", -1},
        {".5", -1},           {"440.125", -1}, {"-440", -1},     {"4e2", -1},        {"", -1},
    };
    for (const auto& r : kCases)
        EXPECT_EQ(Frequency(r.pValue), r.nHundredths) << "freq \"" << r.pValue << "\"";
    // A slide takes the same values.
    EXPECT_TRUE(Parse("freq 440\nslide 20\nlength 10\n").bOk);
    EXPECT_EQ(
        FirstError(Parse("freq 440\nslide 19.99\nlength 10\n")),
        "t.sfx:2: slide \"19.99\" is not a frequency from 20 to 20000 Hz (at most two decimals) or a note "
        "such as A4, C#5, Eb3");
    EXPECT_EQ(Parse("freq 440\nslide B8\nlength 10\n").aEffect.aVoices.at(0).nSlide, 790213);
}

// Each numbered key: its first and last allowed value accepted, the value below and above refused with
// the key's range in the message.
TEST(SfxValues, EveryNumberedKeyAtBothEnds) {
    const struct {
        const char* pKey;
        int64_t nMin, nMax;
        const char* pUnit;
        const char* pWave; // the wave the key applies to
    } kKeys[] = {
        {"duty", 1, 99, " percent", "square"},     {"length", 1, 10000, " ms", "square"},
        {"attack", 0, 10000, " ms", "square"},     {"decay", 0, 10000, " ms", "square"},
        {"sustain", 0, 100, " percent", "square"}, {"release", 0, 10000, " ms", "square"},
        {"volume", 0, 100, " percent", "square"},  {"lowpass", 20, 20000, " Hz", "square"},
        {"at", 0, 10000, " ms", "square"},         {"seed", 1, 999999999, "", "noise"},
    };
    for (const auto& r : kKeys) {
        const std::string aKey = r.pKey;
        // The key on line 1, the rest of a whole voice after it; "at" leaves no room for even 1 ms of
        // voice at 10000, so a voice at its last value is 0 ms long there and checked apart below.
        const std::string aRest =
            std::string("\nwave ") + r.pWave + "\nfreq 440\n" + (aKey == "length" ? "" : "length 1\n");
        auto Line = [&](int64_t n) {
            return aKey + " " + std::to_string(n) + aRest;
        };
        auto Refused = [&](const std::string& rValue) {
            return "t.sfx:1: " + aKey + " \"" + rValue + "\" is not a whole number from " +
                   std::to_string(r.nMin) + " to " + std::to_string(r.nMax) + r.pUnit;
        };
        const Parsed aLow = Parse(Line(r.nMin));
        EXPECT_TRUE(aLow.bOk) << aKey << " " << r.nMin << ": " << FirstError(aLow);
        const std::string aBelow = r.nMin > 0 ? std::to_string(r.nMin - 1) : "-1";
        EXPECT_EQ(FirstError(Parse(aKey + " " + aBelow + aRest)), Refused(aBelow)) << aKey;
        if (aKey != "at") {
            const Parsed aHigh = Parse(Line(r.nMax));
            EXPECT_TRUE(aHigh.bOk) << aKey << " " << r.nMax << ": " << FirstError(aHigh);
        }
        const std::string aAbove = std::to_string(r.nMax + 1);
        EXPECT_EQ(FirstError(Parse(aKey + " " + aAbove + aRest)), Refused(aAbove)) << aKey;
    }
    // The vibrato's two values, each at both ends.
    EXPECT_TRUE(Parse("freq 440\nlength 10\nvibrato 1 1\n").bOk);
    EXPECT_TRUE(Parse("freq 440\nlength 10\nvibrato 50 50\n").bOk);
    const struct {
        const char* pValues;
        const char* pError;
    } kVibrato[] = {
        {"0 1", "t.sfx:3: vibrato rate \"0\" is not a whole number from 1 to 50 Hz"},
        {"51 1", "t.sfx:3: vibrato rate \"51\" is not a whole number from 1 to 50 Hz"},
        {"1 0", "t.sfx:3: vibrato depth \"0\" is not a whole number from 1 to 50 percent"},
        {"1 51", "t.sfx:3: vibrato depth \"51\" is not a whole number from 1 to 50 percent"},
    };
    for (const auto& r : kVibrato)
        EXPECT_EQ(FirstError(Parse(std::string("freq 440\nlength 10\nvibrato ") + r.pValues + "\n")),
                  r.pError)
            << "vibrato " << r.pValues;
}

// A voice may end exactly at the end of the longest effect, not a millisecond later, wherever it starts.
TEST(SfxValues, AVoiceEndsAtTheLongestEffectAtMost) {
    const struct { int nAt, nLength; } kAccepted[] = {{0, 10000}, {9999, 1}, {9000, 1000}};
    for (const auto& r : kAccepted) {
        const Parsed a =
            Parse("freq 440\nat " + std::to_string(r.nAt) + "\nlength " + std::to_string(r.nLength) + "\n");
        EXPECT_TRUE(a.bOk) << "at " << r.nAt << ", length " << r.nLength << ": " << FirstError(a);
    }
    EXPECT_EQ(FirstError(Parse("freq 440\nat 10000\nlength 1\n")),
              "t.sfx:1: voice ends 10001 ms into the effect; at most 10000 are allowed");
    EXPECT_EQ(FirstError(Parse("freq 440\nat 9000\nlength 1001\n")),
              "t.sfx:1: voice ends 10001 ms into the effect; at most 10000 are allowed");
}

} // namespace
