#pragma once
// The SDL backend's sound: a mixer of its own on SDL's audio thread. Each sound of the pack is one voice,
// kept as 16-bit samples at the device's rate in the sound's own channels (a mono sound is mixed into
// both), so that a sound started while it plays starts over on its voice and several sounds mix at once.
// Starting a sound takes the audio lock for as long as it takes to rewind the voice; the game loop never
// waits for the device.
//
// Mixing is what a player heard before: each playing voice in turn, scaled by the level (0 to 128, with
// integer division) and added to the buffer with clipping at every add.
//
// The device is asked for 44100 Hz 16-bit stereo in buffers of kBufferFrames frames (11.6 ms), so that
// a sound is mixed within a buffer or two of its start; SDL converts for a device that wants another
// format.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Sound.h"

class SdlAudio {
public:
    static constexpr int kBufferFrames = 512;
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kMaxLevel = 128;

    // Opens SDL's audio and keeps every sound, converted to kRate where it has another rate. Null with a
    // one-line reason in rWhy when there is no audio device; nothing is left open then.
    static std::unique_ptr<SdlAudio> Open(const std::map<uint16_t, Sound>& rSounds, std::string& rWhy);
    // The same mixer without a device: nothing plays unless the caller mixes (MixInto). For checks of
    // the mixing.
    static std::unique_ptr<SdlAudio> WithoutDevice(const std::map<uint16_t, Sound>& rSounds);
    // Closes the device (which stops the audio thread) and SDL's audio.
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts sound nId on its voice from its beginning; an id without a sound is ignored.
    void Start(uint16_t nId);
    // Master level 0 to 100 on every voice, at once for what plays.
    void SetLevel(int32_t nPercent);

    // Called on the audio thread with every buffer the mixer has mixed (16-bit, interleaved, the
    // device's channels), for measurements; null removes it.
    using MixWatch = void (*)(void* pUser, const int16_t* pSamples, int nSamples);
    void WatchMix(MixWatch pWatch, void* pUser);

    // What the mixer writes: always kRate and kChannels.
    int GetRate() const { return kRate; }
    int GetChannels() const { return kChannels; }

    // Mixes nFrames frames of every playing voice into pOut (kChannels interleaved), which holds what
    // is mixed so far (silence to begin with), and moves the voices on. The audio thread's work, under
    // the audio lock; public so that the mixing can be checked without a device.
    void MixInto(int16_t* pOut, int nFrames);

private:
    SdlAudio() = default;
    // Keeps the sounds as voices. A sound SDL cannot convert to kRate stays silent (the pack checked
    // it).
    void AddVoices(const std::map<uint16_t, Sound>& rSounds);
    static void Callback(void* pUser, uint8_t* pStream, int nLen);

    struct Voice {
        std::vector<int16_t> aSamples; // at kRate, nChannels interleaved
        int nChannels = 1;
        size_t nFrames = 0;
        size_t nPos = 0; // next frame to mix (audio lock)
        bool bPlaying = false;
    };

    uint32_t mnDevice = 0;              // 0: no device (a mixer made for checking only)
    std::map<uint16_t, size_t> maVoice; // sound id -> its voice, the index in maVoices
    std::vector<Voice> maVoices;
    int mnLevel = kMaxLevel; // audio lock
    MixWatch mpWatch = nullptr;
    void* mpWatchUser = nullptr;
};
