#pragma once
// The SDL backend's sound: SDL_mixer on SDL's audio thread. Each sound of the pack is one mixer chunk,
// converted once to the device's format, and has a mixer channel of its own, so a sound started while it
// plays starts over on its channel and several sounds mix at once. Starting a sound takes the audio
// lock for as long as it takes to hand the chunk to the channel; the game loop never waits for the
// device.
//
// The device is asked for buffers of kBufferFrames frames (11.6 ms at 44100 Hz), so that a sound is
// mixed within a buffer or two of its start.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Sound.h"

struct Mix_Chunk;

class SdlAudio {
public:
    static constexpr int kBufferFrames = 512;
    static constexpr int kRate = 44100;

    // Opens SDL's audio and the mixer and converts every sound. Null with a one-line reason in rWhy when
    // there is no audio device (or SDL_mixer cannot use it); nothing is left open then.
    static std::unique_ptr<SdlAudio> Open(const std::map<uint16_t, Sound>& rSounds, std::string& rWhy);
    // Halts every channel, frees the chunks and closes the mixer and SDL's audio.
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts sound nId on its channel from its beginning; an id without a sound is ignored.
    void Start(uint16_t nId);
    // Master level 0 to 100 on every channel, at once for what plays.
    void SetLevel(int32_t nPercent);

    // Called on the audio thread with every buffer the mixer has mixed (16-bit, interleaved, the
    // device's channels), for measurements; null removes it.
    using MixWatch = void (*)(void* pUser, const int16_t* pSamples, int nSamples);
    void WatchMix(MixWatch pWatch, void* pUser);

    // What the device was opened with.
    int GetRate() const { return mnRate; }
    int GetChannels() const { return mnChannels; }

private:
    SdlAudio() = default;

    std::map<uint16_t, int> maChannel; // sound id -> its mixer channel, the index in maChunks
    std::vector<Mix_Chunk*> maChunks;
    int mnRate = 0;
    int mnChannels = 0;
};
