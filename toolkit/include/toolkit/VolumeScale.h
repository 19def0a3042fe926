#pragma once
// The player's volume, 0 to 100, on a scale that sounds even: every 10 is 3 dB (100 full, 50 is
// -15 dB, 10 is -27 dB) and 0 is off. The volume keys move it by kVolumeStep. SoundBoard takes the
// amplitude in percent; these convert between the two.
#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr int32_t kVolumeStep = 10;
constexpr double kVolumeDbPerPoint = 0.3;

// The amplitude in percent (SoundBoard::SetVolume) for a volume; 0 only for 0.
inline int32_t AmplitudeOfVolume(int32_t nVolume) {
    nVolume = std::clamp(nVolume, 0, 100);
    if (nVolume == 0)
        return 0;
    const double fDb = -kVolumeDbPerPoint * double(100 - nVolume);
    return std::max(1, int32_t(std::lround(100.0 * std::pow(10.0, fDb / 20.0))));
}

// The volume that gives an amplitude: of those whose amplitude is nearest to it, a multiple of
// kVolumeStep if there is one (so that every step of the keys comes back exactly), else the highest.
// Below about 30 several volumes share an amplitude.
inline int32_t VolumeOfAmplitude(int32_t nPercent) {
    int32_t nBest = 0;
    int32_t nBestDiff = INT32_MAX;
    for (int32_t n = 0; n <= 100; ++n) {
        const int32_t nDiff = std::abs(AmplitudeOfVolume(n) - nPercent);
        const bool bStep = n % kVolumeStep == 0;
        if (nDiff < nBestDiff || (nDiff == nBestDiff && (bStep || nBest % kVolumeStep != 0))) {
            nBestDiff = nDiff;
            nBest = n;
        }
    }
    return nBest;
}

// One step of the volume keys from nVolume, up (louder) or down: to the next multiple of kVolumeStep.
inline int32_t SteppedVolume(int32_t nVolume, bool bUp) {
    nVolume = std::clamp(nVolume, 0, 100);
    const int32_t nBelow = nVolume / kVolumeStep * kVolumeStep;
    const int32_t nNext = bUp ? nBelow + kVolumeStep : (nBelow == nVolume ? nVolume - kVolumeStep : nBelow);
    return std::clamp(nNext, 0, 100);
}
