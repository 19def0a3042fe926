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
// next sound.
//
// Opening, closing and starting SDL's audio wait on the sound server, with no end when it has stopped
// answering (a hung or suspended server). So none of it happens on the loop's thread: a device thread
// of the mixer's own starts SDL's audio, opens the device when a sound asks for it and closes it when it
// has been quiet. A sound started while the device opens is heard once it is open (a few ms late), or
// not at all when that took more than kLateMs; the loop never waits for the device, so a server that
// stalls costs its sounds and nothing else. Ending the mixer waits kEndWaitMs at most for the device
// thread; one still held by the server is left to it (with what it uses), and SDL's audio with it.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/Sound.h"

class SdlAudio {
public:
    static constexpr int kBufferFrames = 512;
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kMaxLevel = 128;
    static constexpr uint64_t kQuietCloseMs = 2000;
    static constexpr uint64_t kLateMs = 200;
    static constexpr uint64_t kStartWaitMs = 500;
    static constexpr uint64_t kEndWaitMs = 250;

    // Keeps every sound, converted to kRate where it has another rate (the samples of a sound at kRate
    // are taken over as they are), and starts the device thread, which starts SDL's audio; the device
    // opens with the first sound. Waits kStartWaitMs at most for SDL's audio: null with a one-line reason
    // in rWhy when there is no audio driver (nothing is left open then). One that fails later, or a
    // device that cannot be opened for the first sound, is reported then, on stderr in one line, and the
    // mixer stays silent.
    static std::unique_ptr<SdlAudio> Open(std::map<uint16_t, Sound> aSounds, std::string& rWhy);
    // The same mixer without a device: nothing plays unless the caller mixes (MixInto). For checks of
    // the mixing.
    static std::unique_ptr<SdlAudio> WithoutDevice(std::map<uint16_t, Sound> aSounds);
    // Has the device thread close the device and end SDL's audio, waiting kEndWaitMs at most.
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts sound nId on its voice from its beginning; an id without a sound is ignored. Asks the device
    // thread to open the device when it is not open (the first sound, or closed for quiet), and returns
    // without waiting for it.
    void Start(uint16_t nId);
    // When the device is to be closed for quiet (monotonic ns), UINT64_MAX while none is open.
    uint64_t CloseDueNs() const;
    // Whether a device is open now (for checks).
    bool IsDeviceOpen() const;
    // Waits at most nTimeoutMs until the device is open (bOpen) or closed, or (bOpen) the mixer has
    // gone silent for good; whether it is as asked. For checks.
    bool WaitForDevice(bool bOpen, uint64_t nTimeoutMs) const;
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
    struct Voice {
        Sound aSound; // at kRate, nChannels interleaved
        int nChannels = 1;
        size_t nFrames = 0;
        size_t nPos = 0; // next frame to mix
        bool bPlaying = false;
        uint64_t nStartNs = 0; // when it was started (monotonic)
    };
    // What the loop, the device thread and SDL's audio thread share, under aLock; the device thread
    // holds it too, so that a thread left to a stalled server never points at freed memory.
    struct Shared {
        mutable std::mutex aLock;
        mutable std::condition_variable aChanged; // any of the below changed
        std::map<uint16_t, size_t> aVoiceOf;      // sound id -> its voice (fixed once made)
        std::vector<Voice> aVoices;
        int nLevel = kMaxLevel;
        MixWatch pWatch = nullptr;
        void* pWatchUser = nullptr;
        uint64_t nQuietAtNs = 0;  // when the last sound started ends (monotonic ns)
        uint64_t nRetryAtNs = 0;  // a failed reopening is tried again from then on
        bool bStarted = false;    // SDL's audio has started (or failed: aWhy)
        bool bNotWaited = false;  // Open returned before it had: the device thread tells a failure
        bool bSilent = false;     // no driver, or no device for the first sound: nothing plays
        bool bWanted = false;     // a sound waits for the device
        bool bOpen = false;       // the device is open
        bool bOpenedOnce = false; // it has been opened (it may be closed for quiet since)
        bool bStop = false;       // the mixer is ending
        bool bEnded = false;      // the device thread is done
        std::string aWhy;         // why SDL's audio did not start
    };

    SdlAudio() : mpShared(std::make_shared<Shared>()) {}
    // Keeps the sounds as voices. A sound SDL cannot convert to kRate stays silent (the pack checked
    // it).
    void AddVoices(std::map<uint16_t, Sound> aSounds);
    static void Callback(void* pUser, uint8_t* pStream, int nLen);
    // The device thread: starts SDL's audio, then opens and closes the device as sounds ask, until the
    // mixer ends; then closes it and ends SDL's audio.
    static void DeviceThread(std::shared_ptr<Shared> pShared);
    // Opens the device as Open asked for it and starts it; 0 (rWhy says why) when it cannot. Device
    // thread, without the lock.
    static uint32_t OpenDevice(Shared* pShared, std::string& rWhy);
    // MixInto under the lock already held.
    static void Mix(Shared& rShared, int16_t* pOut, int nFrames);

    std::shared_ptr<Shared> mpShared;
    std::thread maThread; // the device thread; not joinable for a mixer without a device
};
