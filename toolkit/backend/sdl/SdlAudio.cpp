#include "SdlAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "SdlBackend.h"

namespace {

// Standard error goes nowhere while it lives. The sound libraries under SDL (ALSA above all) print
// lines of their own while they look for a device that is not there; the one line the program prints
// says what went wrong, from SDL's error.
class QuietStderr {
public:
    QuietStderr() : mnSaved(::dup(2)) {
        const int nNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (mnSaved >= 0 && nNull >= 0)
            ::dup2(nNull, 2);
        if (nNull >= 0)
            ::close(nNull);
    }
    ~QuietStderr() {
        if (mnSaved >= 0) {
            ::dup2(mnSaved, 2);
            ::close(mnSaved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int mnSaved;
};

constexpr uint64_t kNsPerMs = 1000000;

// rSound at nRate frames a second in its own channels, taken over when it is at that rate already;
// without samples when SDL cannot convert them.
Sound AtRate(Sound& rSound, int nRate) {
    if (rSound.nRate == nRate)
        return std::move(rSound);
    Sound aOut;
    aOut.nRate = nRate;
    aOut.nChannels = rSound.nChannels;
    SDL_AudioCVT aCvt;
    if (SDL_BuildAudioCVT(&aCvt, AUDIO_S16SYS, Uint8(rSound.nChannels), rSound.nRate, AUDIO_S16SYS,
                          Uint8(rSound.nChannels), nRate) < 0)
        return aOut;
    const std::span<const int16_t> aIn = rSound.Samples();
    const size_t nBytes = aIn.size() * sizeof(int16_t);
    if (nBytes > size_t(INT32_MAX) / size_t(std::max(1, aCvt.len_mult)))
        return aOut;
    std::vector<int16_t> aWork((nBytes * size_t(aCvt.len_mult) + 1) / 2);
    std::memcpy(aWork.data(), aIn.data(), nBytes);
    aCvt.buf = reinterpret_cast<Uint8*>(aWork.data());
    aCvt.len = int(nBytes);
    if (SDL_ConvertAudio(&aCvt) != 0)
        return aOut;
    aWork.resize(size_t(aCvt.len_cvt) / sizeof(int16_t) / size_t(rSound.nChannels) *
                 size_t(rSound.nChannels));
    aWork.shrink_to_fit();
    aOut.aSamples = std::move(aWork);
    return aOut;
}

// Adds nSample at nLevel (0 to SdlAudio::kMaxLevel) to rOut, clipped to 16 bits.
inline void AddClipped(int16_t& rOut, int32_t nSample, int32_t nLevel) {
    const int32_t n = int32_t(rOut) + nSample * nLevel / SdlAudio::kMaxLevel;
    rOut = int16_t(std::clamp<int32_t>(n, INT16_MIN, INT16_MAX));
}

} // namespace

void SdlAudio::AddVoices(std::map<uint16_t, Sound> aSounds) {
    Shared& r = *mpShared;
    r.aVoices.reserve(aSounds.size());
    for (auto& [nId, rSound] : aSounds) {
        if (rSound.nChannels < 1 || rSound.nChannels > 2 || rSound.nRate <= 0)
            continue; // the pack refuses these; such a sound stays silent
        Voice aVoice;
        aVoice.nChannels = rSound.nChannels;
        aVoice.aSound = AtRate(rSound, kRate);
        aVoice.nFrames = aVoice.aSound.Frames();
        if (aVoice.nFrames == 0)
            continue;
        r.aVoiceOf[nId] = r.aVoices.size();
        r.aVoices.push_back(std::move(aVoice));
    }
}

std::unique_ptr<SdlAudio> SdlAudio::WithoutDevice(std::map<uint16_t, Sound> aSounds) {
    std::unique_ptr<SdlAudio> pAudio(new SdlAudio());
    pAudio->AddVoices(std::move(aSounds));
    return pAudio;
}

std::unique_ptr<SdlAudio> SdlAudio::Open(std::map<uint16_t, Sound> aSounds, std::string& rWhy) {
    std::unique_ptr<SdlAudio> pAudio(new SdlAudio());
    pAudio->AddVoices(std::move(aSounds));
    Shared& r = *pAudio->mpShared;
    pAudio->maThread = std::thread(DeviceThread, pAudio->mpShared);
    std::unique_lock<std::mutex> aLock(r.aLock);
    // Starting SDL's audio asks the sound server whether it is there; one that does not answer within
    // the wait is found out later, by the device thread, which says so then.
    r.aChanged.wait_for(aLock, std::chrono::milliseconds(kStartWaitMs), [&r] { return r.bStarted; });
    r.bNotWaited = !r.bStarted;
    if (r.bStarted && r.bSilent) {
        rWhy = r.aWhy;
        aLock.unlock();
        pAudio->maThread.join();
        return nullptr;
    }
    return pAudio;
}

uint32_t SdlAudio::OpenDevice(Shared* pShared, std::string& rWhy) {
    QuietStderr aQuiet;
    SDL_AudioSpec aWant;
    SDL_zero(aWant);
    aWant.freq = kRate;
    aWant.format = AUDIO_S16SYS; // signed 16-bit in the machine's order, as the watch reads it
    aWant.channels = kChannels;
    aWant.samples = kBufferFrames;
    aWant.callback = Callback;
    aWant.userdata = pShared;
    SDL_AudioSpec aHave;
    // No change allowed: SDL converts for a device that wants another format, so the mixer always
    // writes what it was made for.
    const SDL_AudioDeviceID nDevice = SDL_OpenAudioDevice(nullptr, 0, &aWant, &aHave, 0);
    if (nDevice == 0) {
        rWhy = std::string("no audio device (") + SDL_GetError() + ")";
        return 0;
    }
    SDL_PauseAudioDevice(nDevice, 0);
    return nDevice;
}

void SdlAudio::DeviceThread(std::shared_ptr<Shared> pShared) {
    Shared& r = *pShared;
    bool bStarted = false;
    {
        QuietStderr aQuiet;
        bStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    std::unique_lock<std::mutex> aLock(r.aLock);
    r.bStarted = true;
    if (!bStarted) {
        r.aWhy = std::string("no audio device (") + SDL_GetError() + ")";
        r.bSilent = true;
        // Open has returned already when starting took longer than its wait: the one line is said here.
        if (r.bNotWaited && !r.bStop)
            std::fprintf(stderr, "quorvan: no sound: %s; the game plays silent\n", r.aWhy.c_str());
    }
    r.aChanged.notify_all();
    uint32_t nDevice = 0;
    while (bStarted && !r.bStop) {
        const uint64_t nNow = SdlBackend::MonotonicNs();
        const uint64_t nCloseAt = r.bOpen ? r.nQuietAtNs + kQuietCloseMs * kNsPerMs : UINT64_MAX;
        const bool bOpenDue = r.bWanted && !r.bOpen && !r.bSilent && nNow >= r.nRetryAtNs;
        if (bOpenDue) {
            aLock.unlock();
            std::string aWhy;
            const uint32_t nOpened = OpenDevice(pShared.get(), aWhy);
            aLock.lock();
            const uint64_t nOpenedAt = SdlBackend::MonotonicNs();
            r.bWanted = false;
            if (nOpened == 0) {
                // A device that cannot be opened for the first sound is not there: one line says so and
                // the game plays silent from then on, as without an audio driver. One that has gone
                // since is asked again a while later, not at every sound.
                if (!r.bOpenedOnce) {
                    r.bSilent = true;
                    std::fprintf(stderr, "quorvan: no sound: %s; the game plays silent\n", aWhy.c_str());
                } else {
                    r.nRetryAtNs = nOpenedAt + kQuietCloseMs * kNsPerMs;
                }
                for (Voice& rVoice : r.aVoices)
                    rVoice.bPlaying = false;
            } else {
                nDevice = nOpened;
                r.bOpen = true;
                r.bOpenedOnce = true;
                // What waited too long for the device is not heard late.
                for (Voice& rVoice : r.aVoices) {
                    if (rVoice.bPlaying && rVoice.nStartNs + kLateMs * kNsPerMs < nOpenedAt)
                        rVoice.bPlaying = false;
                }
            }
            r.aChanged.notify_all();
            continue;
        }
        if (r.bOpen && nNow >= nCloseAt) {
            // Its thread has mixed the last sound out long ago, as a rule; a sound that opened the device
            // late may still play, and is waited for.
            bool bPlaying = false;
            for (const Voice& rVoice : r.aVoices)
                bPlaying = bPlaying || rVoice.bPlaying;
            if (bPlaying) {
                r.nQuietAtNs = nNow;
                continue;
            }
            r.bOpen = false;
            aLock.unlock();
            SDL_CloseAudioDevice(nDevice);
            nDevice = 0;
            aLock.lock();
            r.aChanged.notify_all();
            continue;
        }
        uint64_t nWakeNs = nCloseAt;
        if (r.bWanted && !r.bOpen && !r.bSilent)
            nWakeNs = std::min(nWakeNs, r.nRetryAtNs);
        if (nWakeNs == UINT64_MAX)
            r.aChanged.wait(aLock);
        else
            r.aChanged.wait_for(aLock, std::chrono::nanoseconds(nWakeNs - nNow));
    }
    aLock.unlock();
    if (nDevice != 0)
        SDL_CloseAudioDevice(nDevice);
    if (bStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    aLock.lock();
    r.bOpen = false;
    r.bEnded = true;
    r.aChanged.notify_all();
}

SdlAudio::~SdlAudio() {
    if (!maThread.joinable())
        return;
    Shared& r = *mpShared;
    std::unique_lock<std::mutex> aLock(r.aLock);
    r.bStop = true;
    r.aChanged.notify_all();
    const bool bEnded =
        r.aChanged.wait_for(aLock, std::chrono::milliseconds(kEndWaitMs), [&r] { return r.bEnded; });
    aLock.unlock();
    if (bEnded)
        maThread.join();
    else
        maThread.detach(); // held by a server that does not answer; it keeps what it uses
}

uint64_t SdlAudio::CloseDueNs() const {
    std::lock_guard<std::mutex> aLock(mpShared->aLock);
    return mpShared->bOpen ? mpShared->nQuietAtNs + kQuietCloseMs * kNsPerMs : UINT64_MAX;
}

bool SdlAudio::IsDeviceOpen() const {
    std::lock_guard<std::mutex> aLock(mpShared->aLock);
    return mpShared->bOpen;
}

bool SdlAudio::WaitForDevice(bool bOpen, uint64_t nTimeoutMs) const {
    Shared& r = *mpShared;
    std::unique_lock<std::mutex> aLock(r.aLock);
    r.aChanged.wait_for(aLock, std::chrono::milliseconds(nTimeoutMs),
                        [&r, bOpen] { return r.bOpen == bOpen || (bOpen && r.bSilent); });
    return r.bOpen == bOpen;
}

void SdlAudio::Callback(void* pUser, uint8_t* pStream, int nLen) {
    Shared& r = *static_cast<Shared*>(pUser);
    std::memset(pStream, 0, size_t(nLen));
    auto* pOut = reinterpret_cast<int16_t*>(pStream);
    const int nSamples = nLen / int(sizeof(int16_t));
    std::lock_guard<std::mutex> aLock(r.aLock);
    Mix(r, pOut, nSamples / kChannels);
    if (r.pWatch)
        r.pWatch(r.pWatchUser, pOut, nSamples);
}

void SdlAudio::MixInto(int16_t* pOut, int nFrames) {
    std::lock_guard<std::mutex> aLock(mpShared->aLock);
    Mix(*mpShared, pOut, nFrames);
}

void SdlAudio::Mix(Shared& rShared, int16_t* pOut, int nFrames) {
    const int32_t nLevel = rShared.nLevel;
    for (Voice& rVoice : rShared.aVoices) {
        if (!rVoice.bPlaying)
            continue;
        const size_t nTake = std::min(size_t(nFrames), rVoice.nFrames - rVoice.nPos);
        if (nLevel > 0) {
            const int16_t* pIn = rVoice.aSound.Samples().data() + rVoice.nPos * size_t(rVoice.nChannels);
            int16_t* pDest = pOut;
            if (rVoice.nChannels == 1) {
                for (size_t i = 0; i < nTake; ++i, pDest += kChannels) {
                    AddClipped(pDest[0], pIn[i], nLevel);
                    AddClipped(pDest[1], pIn[i], nLevel);
                }
            } else {
                for (size_t i = 0; i < 2 * nTake; ++i)
                    AddClipped(pDest[i], pIn[i], nLevel);
            }
        }
        rVoice.nPos += nTake;
        if (rVoice.nPos >= rVoice.nFrames)
            rVoice.bPlaying = false;
    }
}

void SdlAudio::Start(uint16_t nId) {
    Shared& r = *mpShared;
    const auto it = r.aVoiceOf.find(nId);
    if (it == r.aVoiceOf.end())
        return;
    const uint64_t nNow = SdlBackend::MonotonicNs();
    std::lock_guard<std::mutex> aLock(r.aLock);
    const bool bDevice = maThread.joinable();
    if (bDevice && r.bSilent)
        return; // its device could not be opened: nothing plays
    Voice& rVoice = r.aVoices[it->second];
    r.nQuietAtNs = std::max<uint64_t>(r.nQuietAtNs, nNow + uint64_t(rVoice.nFrames) * 1000000000ull / kRate);
    rVoice.nPos = 0;
    rVoice.bPlaying = true;
    rVoice.nStartNs = nNow;
    if (bDevice && !r.bOpen && !r.bWanted && nNow >= r.nRetryAtNs) {
        r.bWanted = true;
        r.aChanged.notify_all();
    }
}

void SdlAudio::SetLevel(int32_t nPercent) {
    std::lock_guard<std::mutex> aLock(mpShared->aLock);
    mpShared->nLevel = std::clamp(nPercent, 0, 100) * kMaxLevel / 100;
}

void SdlAudio::WatchMix(MixWatch pWatch, void* pUser) {
    std::lock_guard<std::mutex> aLock(mpShared->aLock);
    mpShared->pWatch = pWatch;
    mpShared->pWatchUser = pUser;
}

// The SDL backend's sound service, on SdlAudio.

bool SdlBackend::LoadSounds(std::map<uint16_t, Sound> aSounds, std::string& rWhy) {
    mpAudio.reset();
    if (aSounds.empty())
        return true;
    mpAudio = SdlAudio::Open(std::move(aSounds), rWhy);
    if (!mpAudio)
        return false;
    mpAudio->SetLevel(mnSoundLevel);
    return true;
}

void SdlBackend::StartSound(uint16_t nId) {
    if (mpAudio)
        mpAudio->Start(nId);
}

void SdlBackend::SetSoundLevel(int32_t nPercent) {
    mnSoundLevel = nPercent;
    if (mpAudio)
        mpAudio->SetLevel(nPercent);
}
