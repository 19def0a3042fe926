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
//
// SDL's audio thread wakes for every buffer, paused or not (86 times a second), which on an idle title
// screen is all the program does. So the device is opened by the first sound, not when the mixer is
// made, and closed once kQuietCloseMs have passed since the last sound ended, to be opened again by the
// next sound: that sound then starts after the opening (a few ms; the loop waits for it), every later
// one as before.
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
    static constexpr uint64_t kQuietCloseMs = 2000;

    // Starts SDL's audio and keeps every sound, converted to kRate where it has another rate (the samples
    // of a sound at kRate are taken over as they are); the device opens with the first sound. Null with a
    // one-line reason in rWhy when there is no audio driver; nothing is left open then. A device that
    // cannot be opened for the first sound is reported then, on stderr in one line, and the mixer stays
    // silent.
    static std::unique_ptr<SdlAudio> Open(std::map<uint16_t, Sound> aSounds, std::string& rWhy);
    // The same mixer without a device: nothing plays unless the caller mixes (MixInto). For checks of
    // the mixing.
    static std::unique_ptr<SdlAudio> WithoutDevice(std::map<uint16_t, Sound> aSounds);
    // Closes the device (which stops the audio thread) and SDL's audio.
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts sound nId on its voice from its beginning; an id without a sound is ignored. Opens the
    // device when it is not open (the first sound, or closed for quiet); when that fails the sound stays
    // silent.
    void Start(uint16_t nId);
    // When the device is to be closed for quiet (monotonic ns), UINT64_MAX while none is open.
    uint64_t CloseDueNs() const;
    // Closes the device when that time has come (nNowNs, monotonic). Loop thread.
    void CloseIfQuiet(uint64_t nNowNs);
    // Whether a device is open now (for checks).
    bool IsDeviceOpen() const { return mnDevice != 0; }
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
    void AddVoices(std::map<uint16_t, Sound> aSounds);
    static void Callback(void* pUser, uint8_t* pStream, int nLen);
    // Opens the device as Open asked for it and starts it; false (rWhy says why) when it cannot.
    bool OpenDevice(std::string& rWhy);

    struct Voice {
        std::vector<int16_t> aSamples; // at kRate, nChannels interleaved
        int nChannels = 1;
        size_t nFrames = 0;
        size_t nPos = 0; // next frame to mix (audio lock)
        bool bPlaying = false;
    };

    bool mbAudioStarted = false;        // Open started SDL's audio (ended with the mixer)
    bool mbWithDevice = false;          // plays through a device (false: a mixer made for checking only,
                                        // or one whose device could not be opened for the first sound)
    bool mbOpenedOnce = false;          // the device has been opened (it may be closed for quiet since)
    uint32_t mnDevice = 0;              // the open device; 0 without one, or closed for quiet
    uint64_t mnQuietAtNs = 0;           // when the last sound started ends (monotonic ns)
    uint64_t mnRetryAtNs = 0;           // a failed reopening is tried again from then on
    std::map<uint16_t, size_t> maVoice; // sound id -> its voice, the index in maVoices
    std::vector<Voice> maVoices;
    int mnLevel = kMaxLevel; // audio lock
    MixWatch mpWatch = nullptr;
    void* mpWatchUser = nullptr;
};
