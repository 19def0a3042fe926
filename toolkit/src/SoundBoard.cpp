/*
 * Starts sounds by id through the backend and drops requests that are muted, unknown or too close
 * to the last start. The state lives in the loop context: a sorted list of ids and, at the same
 * indexes, the time each last started. SetSounds fills both, so Play finds nothing before it
 * succeeds.
 */
#include "toolkit/SoundBoard.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Backend.h"
#include "LoopContext.h"
#include "toolkit/ToolkitObserver.h"

namespace {

SoundState& State() {
    return LoopContext::Get().maSound;
}

// Without a backend the level is only stored; SetSounds hands it over later.
void ApplyLevel() {
    const SoundState& r = State();
    if (Backend* pBackend = LoopContext::Get().mpBackend)
        pBackend->SetSoundLevel(r.bMuted ? 0 : r.nVolume);
}

} // namespace

bool SoundBoard::SetSounds(std::map<uint16_t, Sound> aSounds, std::string& rWhy) {
    SoundState& r = State();
    // Emptied before loading, so after a failed load Play ignores every id.
    r.aIds.clear();
    r.aLastStart.clear();
    Backend& rBackend = LoopContext::Get().RequireBackend("handing over the sounds");
    rBackend.SetSoundLevel(r.bMuted ? 0 : r.nVolume);
    std::vector<uint16_t> aIds;
    aIds.reserve(aSounds.size());
    for (const auto& [nId, rSound] : aSounds)
        aIds.push_back(nId); // the map keeps them sorted
    if (!rBackend.LoadSounds(std::move(aSounds), rWhy))
        return false;
    r.aIds = std::move(aIds);
    r.aLastStart.assign(r.aIds.size(), kNeverStarted);
    return true;
}

void SoundBoard::Play(uint16_t nId) {
    LoopContext& rLoop = LoopContext::Get();
    SoundState& r = rLoop.maSound;
    if (r.bMuted || r.nVolume == 0 || !rLoop.mpBackend)
        return;
    const auto it = std::lower_bound(r.aIds.begin(), r.aIds.end(), nId);
    if (it == r.aIds.end() || *it != nId)
        return;
    uint64_t& rLast = r.aLastStart[size_t(it - r.aIds.begin())];
    const uint64_t nNow = rLoop.mpBackend->GetMonotonicMs();
    // A refused request leaves rLast alone, so the gap counts from the last real start, not from
    // the last request.
    if (rLast != kNeverStarted && nNow - rLast < RESTART_GAP_MS)
        return;
    rLast = nNow;
    rLoop.mpBackend->StartSound(nId);
    if (rLoop.mpObserver)
        rLoop.mpObserver->OnSound(nId);
}

void SoundBoard::SetVolume(int32_t nPercent) {
    // 150 becomes 100 and -5 becomes 0.
    State().nVolume = std::clamp(nPercent, 0, 100);
    ApplyLevel();
}

int32_t SoundBoard::GetVolume() {
    return State().nVolume;
}

void SoundBoard::SetMuted(bool bMuted) {
    State().bMuted = bMuted;
    ApplyLevel();
}

bool SoundBoard::IsMuted() {
    return State().bMuted;
}
