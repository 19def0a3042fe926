#pragma once
// Sound effects as text, the reviewable source form of a pack's sounds. An effect is one or more voices
// mixed together; each voice is one tone shaped by an envelope:
//
//     # a comment (a line whose first non-blank character is '#'), anywhere
//     wave square      square, triangle, saw or noise
//     freq 880         start frequency: Hz with up to two decimals (20 to 20000), or a note (A4, C#5, Eb3)
//     slide 440        frequency at the end of the voice, same units; the pitch glides there in a line
//     duty 25          square only: percent of each period spent high (1 to 99; default 50)
//     vibrato 8 3      rate in Hz (1 to 50) and depth in percent of the frequency (1 to 50)
//     length 150       ms the voice lasts (1 to 10000)
//     attack 5         ms rising from silence to full (default 0)
//     decay 40         ms falling from full to the sustain level (default 0)
//     sustain 50       percent of full held after the decay (default 100)
//     release 60       the last ms of the voice, falling to silence (default 0)
//     volume 60        percent of full scale (0 to 100; default 50)
//     lowpass 3000     a gentle one-pole filter at this many Hz (default none)
//     at 120           ms from the start of the effect to the start of the voice (default 0)
//     seed 7           noise only: where the noise sequence starts (default 1)
//     voice            ends this voice and starts the next one, which begins with the defaults
//
// For noise, freq is how often a new random level is drawn, so a falling slide deepens a hiss into a
// rumble. Everything is computed in integers, so the same text gives the same samples, to the bit, on
// every machine and every build.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The rate every effect is rendered at.
constexpr int32_t SFX_RATE = 44100;
// Longest effect, voices and offsets together.
constexpr int32_t SFX_MAX_MS = 10000;
// Most voices in one effect, and the longest time rendered for one effect, all its voices' lengths
// added: the work of rendering a file stays bounded whatever its size (the default pack's sounds have
// at most 10 voices and 4.2 s together).
constexpr int32_t SFX_MAX_VOICES = 32;
constexpr int32_t SFX_MAX_RENDERED_MS = 60000;

enum class SfxWave { Square, Triangle, Saw, Noise };

// One voice as parsed; frequencies in hundredths of a Hz, times in ms, levels in percent.
struct SfxVoice {
    SfxWave eWave = SfxWave::Square;
    int64_t nFreq = 0;   // 0 until given; a voice needs one
    int64_t nSlide = -1; // -1: no glide
    int32_t nDuty = 50;
    int32_t nVibratoRate = 0;
    int32_t nVibratoDepth = 0;
    int32_t nLength = 0; // 0 until given; a voice needs one
    int32_t nAttack = 0;
    int32_t nDecay = 0;
    int32_t nSustain = 100;
    int32_t nRelease = 0;
    int32_t nVolume = 50;
    int32_t nLowpass = 0; // 0: no filter
    int32_t nAt = 0;
    uint32_t nSeed = 1;
    int32_t nLine = 0; // where the voice starts in its file, for messages
};

struct SfxEffect {
    std::vector<SfxVoice> aVoices;
};

// Parses effect text; rFile names the file in messages. Every problem is appended to rErrors as one line
// "FILE:LINE: message" ("FILE: message" when no line applies). Returns true when there was none. A voice
// past SFX_MAX_VOICES, or one that takes the voices' lengths together past SFX_MAX_RENDERED_MS, is
// refused at the line it starts on, and the rest of the file is not read.
bool ParseSfx(std::string_view aText, const std::string& rFile, SfxEffect& rEffect,
              std::vector<std::string>& rErrors);

// The effect's samples at SFX_RATE, mono: every voice rendered and summed, clipped to 16 bits.
std::vector<int16_t> RenderSfx(const SfxEffect& rEffect);
