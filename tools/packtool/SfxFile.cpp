/*
 * Turns the text of a sound effect into checked voices, and those voices into 16-bit samples.
 * ParseSfx cuts the text into lines and fields, gathers one voice at a time and closes it at a
 * voice line or at the end of the text, where rules that span several keys are checked. RenderSfx
 * sizes a 32-bit mix to the latest voice end, has RenderVoice add each voice to it, and clips once
 * afterwards. The renderer checks no ranges itself and relies on the parser's limits, such as a
 * non-zero seed and a duty below 100 percent.
 */
#include "tools/packtool/SfxFile.h"

#include <algorithm>
#include <array>
#include <map>
#include <type_traits>

namespace {

std::string Where(const std::string& rFile, int32_t nLine) {
    return nLine > 0 ? rFile + ":" + std::to_string(nLine) : rFile;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The fields are views into aLine, so they are valid only as long as the text behind it.
std::vector<std::string_view> SplitFields(std::string_view aLine) {
    std::vector<std::string_view> aFields;
    size_t i = 0;
    while (i < aLine.size()) {
        while (i < aLine.size() && IsBlank(aLine[i]))
            ++i;
        // '#' is tested only where a field starts, so the note C#5 stays whole while "freq 880 #
        // high" loses its comment.
        if (i == aLine.size() || aLine[i] == '#') // the rest of the line is a comment
            break;
        const size_t nStart = i;
        while (i < aLine.size() && !IsBlank(aLine[i]))
            ++i;
        aFields.push_back(aLine.substr(nStart, i - nStart));
    }
    return aFields;
}

// A whole number from nMin to nMax; false for anything else.
bool ParseWhole(std::string_view a, int64_t nMin, int64_t nMax, int64_t& rValue) {
    // Nine digits at most keep the value within 999999999, so neither the sum below nor a later
    // cast to 32 bits can overflow. A sign is refused as a non-digit.
    if (a.empty() || a.size() > 9)
        return false;
    int64_t n = 0;
    for (char c : a) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (n < nMin || n > nMax)
        return false;
    rValue = n;
    return true;
}

// The notes of the eighth octave in hundredths of a Hz (equal temperament, A4 = 440 Hz); lower octaves
// halve them, rounded.
constexpr std::array<int64_t, 12> kOctave8 = {418601, 443492, 469864, 497803, 527404, 558765,
                                              591991, 627193, 664488, 704000, 745862, 790213};

// A note name such as A4, C#5 or Eb3 (octaves 0 to 8) in hundredths of a Hz.
bool ParseNote(std::string_view a, int64_t& rFreq) {
    static constexpr std::string_view kLetters = "CDEFGAB";
    // Semitones above C, in the order of kLetters.
    static constexpr std::array<int, 7> kSemitones = {0, 2, 4, 5, 7, 9, 11};
    if (a.size() < 2 || a.size() > 3)
        return false;
    const size_t nLetter = kLetters.find(a[0]);
    if (nLetter == std::string_view::npos)
        return false;
    int nSemitone = kSemitones[nLetter];
    size_t i = 1;
    if (a.size() == 3) {
        if (a[1] == '#')
            ++nSemitone;
        else if (a[1] == 'b')
            --nSemitone;
        else
            return false;
        i = 2;
    }
    if (a[i] < '0' || a[i] > '8')
        return false;
    int nOctave = a[i] - '0';
    // An accidental can cross the octave boundary: Cb4 gives semitone -1 and becomes B3, B#4 gives
    // 12 and becomes C5. The octave is therefore checked again afterwards, which refuses Cb0 and
    // B#8.
    if (nSemitone < 0) {
        nSemitone += 12;
        --nOctave;
    } else if (nSemitone > 11) {
        nSemitone -= 12;
        ++nOctave;
    }
    if (nOctave < 0 || nOctave > 8)
        return false;
    // Each octave down is one halving, rounded by adding half the divisor first: A4 shifts 704000
    // by 4 and gives 44000, which is 440 Hz. Octave 8 is kept apart because its rounding term
    // would shift by -1.
    const int nShift = 8 - nOctave;
    rFreq = nShift == 0 ? kOctave8[size_t(nSemitone)]
                        : (kOctave8[size_t(nSemitone)] + (int64_t(1) << (nShift - 1))) >> nShift;
    return true;
}

constexpr int64_t kMinFreq = 20 * 100;
constexpr int64_t kMaxFreq = 20000 * 100;

// Hz with at most two decimals, or a note name; in hundredths of a Hz, within 20 to 20000 Hz.
bool ParseFrequency(std::string_view a, int64_t& rFreq) {
    int64_t nFreq = 0;
    // A capital A to G selects the note form. Notes still pass the range check at the end, so C0
    // (16.35 Hz) is refused.
    if (!a.empty() && a[0] >= 'A' && a[0] <= 'G') {
        if (!ParseNote(a, nFreq))
            return false;
    } else {
        const size_t nDot = a.find('.');
        const std::string_view aWhole = a.substr(0, nDot);
        std::string_view aFraction = nDot == std::string_view::npos ? std::string_view() : a.substr(nDot + 1);
        int64_t nWhole = 0;
        int64_t nFraction = 0;
        if (!ParseWhole(aWhole, 0, 99999, nWhole))
            return false;
        if (nDot != std::string_view::npos) {
            if (aFraction.empty() || aFraction.size() > 2 || !ParseWhole(aFraction, 0, 99, nFraction))
                return false;
            // A single decimal counts tenths: "440.5" gives 44050, while "440.05" gives 44005.
            if (aFraction.size() == 1)
                nFraction *= 10;
        }
        nFreq = nWhole * 100 + nFraction;
    }
    if (nFreq < kMinFreq || nFreq > kMaxFreq)
        return false;
    rFreq = nFreq;
    return true;
}

// Rounds down: 1 ms is 44 samples, 150 ms is 6615.
int64_t MsToSamples(int64_t nMs) {
    return nMs * SFX_RATE / 1000;
}

// A 16-bit triangle, -32767 to 32767, over one turn of a 32-bit phase.
int32_t Triangle(uint32_t nPhase) {
    // The top 16 bits of the phase give x from 0 to 65535. Both halves meet at 32767 (x = 32767
    // and 32768), and both ends of the turn are -32767, so the wave has no jump.
    const int32_t x = int32_t(nPhase >> 16);
    return x < 32768 ? x * 2 - 32767 : 98303 - x * 2;
}

// The noise source: xorshift32, which never leaves a non-zero state.
uint32_t NextNoise(uint32_t& rState) {
    rState ^= rState << 13;
    rState ^= rState >> 17;
    rState ^= rState << 5;
    return rState;
}

// The voice's envelope at sample i of n, 0 to 65536.
int64_t Envelope(const SfxVoice& rVoice, int64_t i, int64_t n) {
    // Attack, decay and sustain form a level that the release then scales down from wherever it
    // stood, so a release that cuts into the attack makes no jump. In samples, with n = 100,
    // attack 80 and release 40, the release starts at 60 from level 49152 and is at 24576 by
    // sample 80. Capping the release at n keeps its start from going negative.
    const int64_t nAttack = MsToSamples(rVoice.nAttack);
    const int64_t nDecay = MsToSamples(rVoice.nDecay);
    const int64_t nRelease = std::min(MsToSamples(rVoice.nRelease), n);
    const int64_t nSustain = int64_t(rVoice.nSustain) * 65536 / 100;
    auto Held = [&](int64_t k) -> int64_t {
        // A zero attack or decay never passes its test, so neither division can be by zero.
        if (k < nAttack)
            return 65536 * k / nAttack;
        if (k < nAttack + nDecay)
            return 65536 - (65536 - nSustain) * (k - nAttack) / nDecay;
        return nSustain;
    };
    const int64_t nReleaseStart = n - nRelease;
    if (nRelease > 0 && i >= nReleaseStart)
        return Held(nReleaseStart) * (n - i) / nRelease;
    return Held(i);
}

// Adds to what rMix already holds; rMix must reach at least to the voice's start plus its length
// in samples.
void RenderVoice(const SfxVoice& rVoice, std::vector<int32_t>& rMix) {
    const int64_t nStart = MsToSamples(rVoice.nAt);
    const int64_t n = MsToSamples(rVoice.nLength);
    const int64_t nFrom = rVoice.nFreq;
    const int64_t nTo = rVoice.nSlide < 0 ? rVoice.nFreq : rVoice.nSlide;
    // The phase below which a square is high, as a share of 2^32: 25 percent gives 1073741824. A
    // duty of 100 would wrap to 0.
    const uint32_t nDutyEdge = uint32_t((uint64_t(rVoice.nDuty) << 32) / 100);
    const uint32_t nVibratoStep = uint32_t((uint64_t(rVoice.nVibratoRate) << 32) / SFX_RATE);
    // The filter's coefficient in 1/65536: 2 pi fc / (rate + 2 pi fc), near enough to the exact one.
    const int64_t nAlpha = rVoice.nLowpass > 0 ? int64_t(411775) * rVoice.nLowpass /
                                                     (SFX_RATE + int64_t(6283) * rVoice.nLowpass / 1000)
                                               : 65536;
    uint32_t nPhase = 0;
    uint32_t nVibratoPhase = 0;
    // The seed must not be 0, since xorshift would then yield 0 for ever. The first level is drawn
    // here because the loop draws a new one only when the phase wraps.
    uint32_t nNoise = rVoice.nSeed;
    int32_t nHeld = int32_t(NextNoise(nNoise) >> 16) - 32768;
    int64_t nFiltered = 0;
    for (int64_t i = 0; i < n; ++i) {
        // The glide is worked out from i rather than accumulated, so rounding errors do not build
        // up.
        int64_t nFreq = nFrom + (nTo - nFrom) * i / n;
        if (rVoice.nVibratoDepth > 0) {
            // The vibrato phase starts at 0, where the triangle is lowest, so the pitch starts at
            // its deepest dip: 880 Hz at depth 3 begins at 853.6 Hz.
            nFreq += nFreq * rVoice.nVibratoDepth * Triangle(nVibratoPhase) / (100 * 32767);
            nVibratoPhase += nVibratoStep;
        }
        const uint64_t nPerTurn = uint64_t(SFX_RATE) * 100;
        // The share of a turn per sample, scaled to 2^32 and rounded: 440 Hz gives 42852281. Even
        // 20000 Hz raised by 50 percent of vibrato stays below one turn per sample, so the step
        // fits 32 bits.
        const uint32_t nStep = uint32_t(((uint64_t(nFreq) << 32) + nPerTurn / 2) / nPerTurn);
        int32_t nWave = 0;
        switch (rVoice.eWave) {
        case SfxWave::Square:
            nWave = nPhase < nDutyEdge ? 32767 : -32767;
            break;
        case SfxWave::Triangle:
            nWave = Triangle(nPhase);
            break;
        case SfxWave::Saw:
            nWave = int32_t(nPhase >> 16) - 32768;
            break;
        case SfxWave::Noise:
            nWave = nHeld;
            break;
        }
        // The unsigned sum wraps at the end of each turn. As a step is less than a turn, a smaller
        // result means exactly one wrap, which is when noise takes its next level.
        const uint32_t nNext = nPhase + nStep;
        if (rVoice.eWave == SfxWave::Noise && nNext < nPhase)
            nHeld = int32_t(NextNoise(nNoise) >> 16) - 32768;
        nPhase = nNext;
        const int64_t nValue = int64_t(nWave) * Envelope(rVoice, i, n) / 65536 * rVoice.nVolume / 100;
        // One-pole filter: the output moves a fixed share of the way to the input, about 30
        // percent at 3000 Hz (nAlpha 19624). Without a filter nAlpha is 65536 and the value passes
        // unchanged.
        nFiltered += (nValue - nFiltered) * nAlpha / 65536;
        rMix[size_t(nStart + i)] += int32_t(nFiltered);
    }
}

} // namespace

bool ParseSfx(std::string_view aText, const std::string& rFile, SfxEffect& rEffect,
              std::vector<std::string>& rErrors) {
    // rErrors may already hold messages from elsewhere, so success is judged by whether this call
    // added any.
    const size_t nErrorsBefore = rErrors.size();
    auto Fail = [&](int32_t nLine, const std::string& rMessage) {
        rErrors.push_back(Where(rFile, nLine) + ": " + rMessage);
    };
    rEffect = SfxEffect();
    SfxVoice aVoice;
    std::map<std::string, int32_t> aSeen; // key -> line, within the current voice
    bool bAny = false;
    bool bOverLimit = false; // a limit on the work was passed: the rest of the file is not read
    int64_t nRenderedMs = 0; // the lengths of the voices so far, added

    // Closes the current voice and resets the state for the next. Does nothing when no key has
    // been read since the last one, so a voice line at the very end adds no empty voice.
    auto Finish = [&](int32_t nLine) {
        if (!bAny)
            return;
        const int32_t nAt = aVoice.nLine;
        if (rEffect.aVoices.size() >= size_t(SFX_MAX_VOICES)) {
            Fail(nAt, "voice " + std::to_string(rEffect.aVoices.size() + 1) +
                          " is one too many; an effect has at most " + std::to_string(SFX_MAX_VOICES) +
                          " voices");
            bOverLimit = true;
            return;
        }
        // Six voices of 10000 ms reach the limit exactly and pass; one more millisecond is
        // refused.
        nRenderedMs += aVoice.nLength;
        if (nRenderedMs > SFX_MAX_RENDERED_MS) {
            Fail(nAt, "the voices up to this one last " + std::to_string(nRenderedMs) +
                          " ms together; an effect renders at most " + std::to_string(SFX_MAX_RENDERED_MS) +
                          " ms");
            bOverLimit = true;
            return;
        }
        // A key that was given but refused has its own message already.
        if (aVoice.nFreq == 0 && !aSeen.count("freq"))
            Fail(nAt, "voice has no freq");
        if (aVoice.nLength == 0 && !aSeen.count("length"))
            Fail(nAt, "voice has no length");
        // Checked only here because wave may come after duty or seed in the text.
        if (aSeen.count("duty") && aVoice.eWave != SfxWave::Square)
            Fail(aSeen["duty"], "duty applies to square waves only");
        if (aSeen.count("seed") && aVoice.eWave != SfxWave::Noise)
            Fail(aSeen["seed"], "seed applies to noise only");
        if (aVoice.nLength > 0 && int64_t(aVoice.nAt) + aVoice.nLength > SFX_MAX_MS)
            Fail(nAt, "voice ends " + std::to_string(aVoice.nAt + aVoice.nLength) +
                          " ms into the effect; at most " + std::to_string(SFX_MAX_MS) + " are allowed");
        // A voice with errors is stored too, so after a false return rEffect can hold voices with
        // missing or default values.
        rEffect.aVoices.push_back(aVoice);
        aVoice = SfxVoice();
        aSeen.clear();
        bAny = false;
        (void)nLine;
    };

    int32_t nLine = 0;
    size_t nStart = 0;
    while (nStart < aText.size() && !bOverLimit) {
        size_t nEnd = aText.find('\n', nStart);
        if (nEnd == std::string_view::npos)
            nEnd = aText.size();
        std::string_view aLine = aText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        ++nLine;
        // Otherwise the carriage return of a CRLF line would stick to the last field and "square"
        // would not match.
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.remove_suffix(1);
        const std::vector<std::string_view> aFields = SplitFields(aLine);
        if (aFields.empty())
            continue;
        const std::string aKey(aFields[0]);
        if (aKey == "voice") {
            if (aFields.size() != 1)
                Fail(nLine, "voice takes no value");
            else if (!bAny)
                Fail(nLine, "voice with nothing before it; it separates two voices");
            // Runs even after the messages above, so "voice 2" still separates and the next
            // voice's keys are not taken for duplicates.
            Finish(nLine);
            continue;
        }
        const size_t nValues = aKey == "vibrato" ? 2 : 1;
        static const std::array<std::string_view, 15> kKeys = {
            "wave",    "freq",    "slide",  "duty",    "vibrato", "length", "attack", "decay",
            "sustain", "release", "volume", "lowpass", "at",      "seed",   "voice"};
        if (std::find(kKeys.begin(), kKeys.end(), aKey) == kKeys.end()) {
            Fail(nLine, "unknown key \"" + aKey +
                            "\"; expected wave, freq, slide, duty, vibrato, length, attack, decay, sustain, "
                            "release, volume, lowpass, at, seed or voice");
            continue;
        }
        if (!bAny) {
            aVoice.nLine = nLine;
            bAny = true;
        }
        if (aSeen.count(aKey)) {
            Fail(nLine, aKey + " given twice in one voice, first at line " + std::to_string(aSeen[aKey]));
            continue;
        }
        // Noted before the value is checked, so a refused value still counts as given and Finish
        // does not also call it missing. On a repeated key the first value stands.
        aSeen[aKey] = nLine;
        if (aFields.size() != nValues + 1) {
            Fail(nLine, aKey + (nValues == 2 ? " takes two values" : " takes one value") + ", got " +
                            std::to_string(aFields.size() - 1));
            continue;
        }
        const std::string aValue(aFields[1]);
        int64_t n = 0;
        // Leaves rField as it was when the value is refused.
        auto Whole = [&](int64_t nMin, int64_t nMax, const char* pUnit, auto& rField) {
            if (ParseWhole(aValue, nMin, nMax, n)) {
                rField = static_cast<std::remove_reference_t<decltype(rField)>>(n);
                return;
            }
            Fail(nLine, aKey + " \"" + aValue + "\" is not a whole number from " + std::to_string(nMin) +
                            " to " + std::to_string(nMax) + pUnit);
        };
        if (aKey == "wave") {
            if (aValue == "square")
                aVoice.eWave = SfxWave::Square;
            else if (aValue == "triangle")
                aVoice.eWave = SfxWave::Triangle;
            else if (aValue == "saw")
                aVoice.eWave = SfxWave::Saw;
            else if (aValue == "noise")
                aVoice.eWave = SfxWave::Noise;
            else
                Fail(nLine, "wave \"" + aValue + "\" is not square, triangle, saw or noise");
        } else if (aKey == "freq" || aKey == "slide") {
            int64_t nFreq = 0;
            if (!ParseFrequency(aValue, nFreq))
                Fail(nLine, aKey + " \"" + aValue +
                                "\" is not a frequency from 20 to 20000 Hz (at most two decimals) or a note "
                                "such as A4, C#5, Eb3");
            else
                (aKey == "freq" ? aVoice.nFreq : aVoice.nSlide) = nFreq;
        } else if (aKey == "duty") {
            Whole(1, 99, " percent", aVoice.nDuty);
        } else if (aKey == "vibrato") {
            // Rate and depth are checked separately, so one line can report both.
            if (!ParseWhole(aValue, 1, 50, n))
                Fail(nLine, "vibrato rate \"" + aValue + "\" is not a whole number from 1 to 50 Hz");
            else
                aVoice.nVibratoRate = int32_t(n);
            const std::string aDepth(aFields[2]);
            if (!ParseWhole(aDepth, 1, 50, n))
                Fail(nLine, "vibrato depth \"" + aDepth + "\" is not a whole number from 1 to 50 percent");
            else
                aVoice.nVibratoDepth = int32_t(n);
        } else if (aKey == "length") {
            Whole(1, SFX_MAX_MS, " ms", aVoice.nLength);
        } else if (aKey == "attack") {
            Whole(0, SFX_MAX_MS, " ms", aVoice.nAttack);
        } else if (aKey == "decay") {
            Whole(0, SFX_MAX_MS, " ms", aVoice.nDecay);
        } else if (aKey == "sustain") {
            Whole(0, 100, " percent", aVoice.nSustain);
        } else if (aKey == "release") {
            Whole(0, SFX_MAX_MS, " ms", aVoice.nRelease);
        } else if (aKey == "volume") {
            Whole(0, 100, " percent", aVoice.nVolume);
        } else if (aKey == "lowpass") {
            Whole(20, 20000, " Hz", aVoice.nLowpass);
        } else if (aKey == "at") {
            Whole(0, SFX_MAX_MS, " ms", aVoice.nAt);
        } else if (aKey == "seed") {
            Whole(1, 999999999, "", aVoice.nSeed);
        }
    }
    // A voice over a limit leaves bAny set, so calling Finish again would report it twice.
    if (!bOverLimit)
        Finish(nLine);
    if (rEffect.aVoices.empty() && rErrors.size() == nErrorsBefore)
        Fail(0, "no voice; an effect needs at least wave, freq and length");
    return rErrors.size() == nErrorsBefore;
}

std::vector<int16_t> RenderSfx(const SfxEffect& rEffect) {
    int64_t nTotal = 0;
    // Start and length are rounded separately, as in RenderVoice, so the last sample of the latest
    // voice lands exactly at the end of the mix.
    for (const SfxVoice& r : rEffect.aVoices)
        nTotal = std::max(nTotal, MsToSamples(r.nAt) + MsToSamples(r.nLength));
    std::vector<int32_t> aMix(size_t(nTotal), 0);
    for (const SfxVoice& r : rEffect.aVoices)
        RenderVoice(r, aMix);
    std::vector<int16_t> aSamples(aMix.size());
    // Clipping after the sum lets loud voices cancel each other first; two at 32767 add up to
    // 65534 and come out as 32767.
    for (size_t i = 0; i < aMix.size(); ++i)
        aSamples[i] = int16_t(std::clamp(aMix[i], -32767, 32767));
    return aSamples;
}
