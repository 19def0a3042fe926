#include "SdlAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// rSound's samples at nRate frames a second in its own channels, taken over when they are at that rate
// already; empty when SDL cannot convert them.
std::vector<int16_t> AtRate(Sound& rSound, int nRate) {
    if (rSound.nRate == nRate)
        return std::move(rSound.aSamples);
    SDL_AudioCVT aCvt;
    if (SDL_BuildAudioCVT(&aCvt, AUDIO_S16SYS, Uint8(rSound.nChannels), rSound.nRate, AUDIO_S16SYS,
                          Uint8(rSound.nChannels), nRate) < 0)
        return {};
    const size_t nBytes = rSound.aSamples.size() * sizeof(int16_t);
    if (nBytes > size_t(INT32_MAX) / size_t(std::max(1, aCvt.len_mult)))
        return {};
    std::vector<int16_t> aWork((nBytes * size_t(aCvt.len_mult) + 1) / 2);
    std::memcpy(aWork.data(), rSound.aSamples.data(), nBytes);
    aCvt.buf = reinterpret_cast<Uint8*>(aWork.data());
    aCvt.len = int(nBytes);
    if (SDL_ConvertAudio(&aCvt) != 0)
        return {};
    aWork.resize(size_t(aCvt.len_cvt) / sizeof(int16_t) / size_t(rSound.nChannels) *
                 size_t(rSound.nChannels));
    aWork.shrink_to_fit();
    return aWork;
}

// Adds nSample at nLevel (0 to SdlAudio::kMaxLevel) to rOut, clipped to 16 bits.
inline void AddClipped(int16_t& rOut, int32_t nSample, int32_t nLevel) {
    const int32_t n = int32_t(rOut) + nSample * nLevel / SdlAudio::kMaxLevel;
    rOut = int16_t(std::clamp<int32_t>(n, INT16_MIN, INT16_MAX));
}

} // namespace

void SdlAudio::AddVoices(std::map<uint16_t, Sound> aSounds) {
    maVoices.reserve(aSounds.size());
    for (auto& [nId, rSound] : aSounds) {
        if (rSound.nChannels < 1 || rSound.nChannels > 2 || rSound.nRate <= 0)
            continue; // the pack refuses these; such a sound stays silent
        Voice aVoice;
        aVoice.aSamples = AtRate(rSound, kRate);
        aVoice.nChannels = rSound.nChannels;
        aVoice.nFrames = aVoice.aSamples.size() / size_t(aVoice.nChannels);
        if (aVoice.nFrames == 0)
            continue;
        maVoice[nId] = maVoices.size();
        maVoices.push_back(std::move(aVoice));
    }
}

std::unique_ptr<SdlAudio> SdlAudio::WithoutDevice(std::map<uint16_t, Sound> aSounds) {
    std::unique_ptr<SdlAudio> pAudio(new SdlAudio());
    pAudio->AddVoices(std::move(aSounds));
    return pAudio;
}

std::unique_ptr<SdlAudio> SdlAudio::Open(std::map<uint16_t, Sound> aSounds, std::string& rWhy) {
    std::unique_ptr<SdlAudio> pAudio(new SdlAudio());
    {
        QuietStderr aQuiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            rWhy = std::string("no audio device (") + SDL_GetError() + ")";
            return nullptr;
        }
    }
    pAudio->mbAudioStarted = true;
    pAudio->AddVoices(std::move(aSounds));
    // The device itself opens with the first sound (Start): opening it asks the sound server for a
    // stream and starts SDL's audio thread, none of which the game needs before it plays something.
    pAudio->mbWithDevice = true;
    return pAudio;
}

bool SdlAudio::OpenDevice(std::string& rWhy) {
    QuietStderr aQuiet;
    SDL_AudioSpec aWant;
    SDL_zero(aWant);
    aWant.freq = kRate;
    aWant.format = AUDIO_S16SYS; // signed 16-bit in the machine's order, as the watch reads it
    aWant.channels = kChannels;
    aWant.samples = kBufferFrames;
    aWant.callback = Callback;
    aWant.userdata = this;
    SDL_AudioSpec aHave;
    // No change allowed: SDL converts for a device that wants another format, so the mixer always
    // writes what it was made for.
    const SDL_AudioDeviceID nDevice = SDL_OpenAudioDevice(nullptr, 0, &aWant, &aHave, 0);
    if (nDevice == 0) {
        rWhy = std::string("no audio device (") + SDL_GetError() + ")";
        return false;
    }
    mnDevice = nDevice;
    SDL_PauseAudioDevice(nDevice, 0);
    return true;
}

SdlAudio::~SdlAudio() {
    if (mnDevice != 0)
        SDL_CloseAudioDevice(mnDevice);
    if (mbAudioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint64_t SdlAudio::CloseDueNs() const {
    return mnDevice != 0 ? mnQuietAtNs + kQuietCloseMs * kNsPerMs : UINT64_MAX;
}

void SdlAudio::CloseIfQuiet(uint64_t nNowNs) {
    if (mnDevice == 0 || nNowNs < CloseDueNs())
        return;
    // Its thread has mixed the last sound out long ago: every voice is done.
    SDL_CloseAudioDevice(mnDevice);
    mnDevice = 0;
}

void SdlAudio::Callback(void* pUser, uint8_t* pStream, int nLen) {
    auto* pAudio = static_cast<SdlAudio*>(pUser);
    std::memset(pStream, 0, size_t(nLen));
    auto* pOut = reinterpret_cast<int16_t*>(pStream);
    const int nSamples = nLen / int(sizeof(int16_t));
    pAudio->MixInto(pOut, nSamples / kChannels);
    if (pAudio->mpWatch)
        pAudio->mpWatch(pAudio->mpWatchUser, pOut, nSamples);
}

void SdlAudio::MixInto(int16_t* pOut, int nFrames) {
    const int32_t nLevel = mnLevel;
    for (Voice& rVoice : maVoices) {
        if (!rVoice.bPlaying)
            continue;
        const size_t nTake = std::min(size_t(nFrames), rVoice.nFrames - rVoice.nPos);
        if (nLevel > 0) {
            const int16_t* pIn = rVoice.aSamples.data() + rVoice.nPos * size_t(rVoice.nChannels);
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
    const auto it = maVoice.find(nId);
    if (it == maVoice.end())
        return;
    Voice& rVoice = maVoices[it->second];
    const uint64_t nNow = SdlBackend::MonotonicNs();
    if (mbWithDevice && mnDevice == 0) {
        // Not opened yet, or closed for quiet: open it. A device that cannot be opened for the first
        // sound is not there: one line says so and the game plays silent from then on, as without an
        // audio driver. One that has gone since is asked again a while later, not at every sound.
        if (nNow < mnRetryAtNs)
            return;
        std::string aWhy;
        if (!OpenDevice(aWhy)) {
            if (!mbOpenedOnce) {
                mbWithDevice = false;
                std::fprintf(stderr, "quorvan: no sound: %s; the game plays silent\n", aWhy.c_str());
                return;
            }
            mnRetryAtNs = nNow + kQuietCloseMs * kNsPerMs;
            return;
        }
        mbOpenedOnce = true;
    }
    if (!mbWithDevice && mbAudioStarted)
        return; // its device could not be opened: nothing plays
    mnQuietAtNs = std::max<uint64_t>(mnQuietAtNs, nNow + uint64_t(rVoice.nFrames) * 1000000000ull / kRate);
    if (mnDevice != 0)
        SDL_LockAudioDevice(mnDevice);
    rVoice.nPos = 0;
    rVoice.bPlaying = true;
    if (mnDevice != 0)
        SDL_UnlockAudioDevice(mnDevice);
}

void SdlAudio::SetLevel(int32_t nPercent) {
    const int nLevel = std::clamp(nPercent, 0, 100) * kMaxLevel / 100;
    if (mnDevice != 0)
        SDL_LockAudioDevice(mnDevice);
    mnLevel = nLevel;
    if (mnDevice != 0)
        SDL_UnlockAudioDevice(mnDevice);
}

void SdlAudio::WatchMix(MixWatch pWatch, void* pUser) {
    if (mnDevice != 0)
        SDL_LockAudioDevice(mnDevice);
    mpWatch = pWatch;
    mpWatchUser = pUser;
    if (mnDevice != 0)
        SDL_UnlockAudioDevice(mnDevice);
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
