#include "SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include "SdlBackend.h"
#include "toolkit/WavFile.h"

namespace {

// The mix watch and its argument, read by the audio thread.
struct Watch {
    SdlAudio::MixWatch pWatch = nullptr;
    void* pUser = nullptr;
};
Watch gWatch;

void PostMix(void* pData, Uint8* pStream, int nLen) {
    const Watch* p = static_cast<const Watch*>(pData);
    if (p->pWatch)
        p->pWatch(p->pUser, reinterpret_cast<const int16_t*>(pStream), nLen / 2);
}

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

// Opens SDL's audio and the mixer; false with the reason in rWhy, nothing left open.
bool OpenDevice(std::string& rWhy) {
    QuietStderr aQuiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        rWhy = std::string("no audio device (") + SDL_GetError() + ")";
        return false;
    }
    // Signed 16-bit in the machine's order, as the mixer and the watch read it; rate and channels may
    // be what the device prefers, and the chunks are converted to them.
    if (Mix_OpenAudioDevice(SdlAudio::kRate, AUDIO_S16SYS, 2, SdlAudio::kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        rWhy = std::string("no audio device (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(const std::map<uint16_t, Sound>& rSounds, std::string& rWhy) {
    if (!OpenDevice(rWhy))
        return nullptr;
    std::unique_ptr<SdlAudio> pAudio(new SdlAudio());
    Uint16 nFormat = 0;
    Mix_QuerySpec(&pAudio->mnRate, &nFormat, &pAudio->mnChannels);
    Mix_AllocateChannels(int(rSounds.size()));
    for (const auto& [nId, rSound] : rSounds) {
        // The mixer converts a WAV to the device's format as it loads it.
        const std::string aWav = respack::EncodeWav(rSound.aSamples.data(), rSound.aSamples.size(),
                                                    rSound.nRate, rSound.nChannels);
        Mix_Chunk* pChunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(aWav.data(), int(aWav.size())), 1);
        if (!pChunk)
            continue; // the pack checked it; a sound the mixer still refuses stays silent
        pAudio->maChannel[nId] = int(pAudio->maChunks.size());
        pAudio->maChunks.push_back(pChunk);
    }
    Mix_SetPostMix(PostMix, &gWatch);
    return pAudio;
}

SdlAudio::~SdlAudio() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* p : maChunks)
        Mix_FreeChunk(p);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Start(uint16_t nId) {
    const auto it = maChannel.find(nId);
    if (it != maChannel.end())
        Mix_PlayChannel(it->second, maChunks[size_t(it->second)], 0);
}

void SdlAudio::SetLevel(int32_t nPercent) {
    Mix_Volume(-1, (nPercent < 0 ? 0 : nPercent > 100 ? 100 : nPercent) * MIX_MAX_VOLUME / 100);
}

void SdlAudio::WatchMix(MixWatch pWatch, void* pUser) {
    SDL_LockAudio();
    gWatch.pWatch = pWatch;
    gWatch.pUser = pUser;
    SDL_UnlockAudio();
}

// The SDL backend's sound service, on SdlAudio.

bool SdlBackend::LoadSounds(const std::map<uint16_t, Sound>& rSounds, std::string& rWhy) {
    mpAudio.reset();
    if (rSounds.empty())
        return true;
    mpAudio = SdlAudio::Open(rSounds, rWhy);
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
