/*
 * Turns SDL controller events into toolkit key events and times the repeats of held directions,
 * with a second repeater of the same kind for the keyboard's left and right arrows. Translate
 * keeps a small state per controller, and UpdateHeld merges these states into four held flags for
 * maRepeat, which answers with the keys newly pressed. KeyDown, KeyUp and KeyboardLost feed
 * maSteerRepeat in the same way from mbSteerHeld. The loop then asks MsToNextWake how long it may
 * sleep and calls Repeat to collect what has fallen due. Times passed in must come from the same
 * clock as SDL_GetTicks64, since UpdateHeld stamps presses with it.
 */
#include "backend/sdl/SdlPads.h"

#include <algorithm>
#include <iterator>

#include "toolkit/KeyEvent.h"

namespace {
constexpr uint16_t kDirectionKey[PadRepeat::DIRECTIONS] = {KEY_PAD_UP, KEY_PAD_DOWN, KEY_PAD_LEFT,
                                                           KEY_PAD_RIGHT};
// Only the steering keys keep the game's pace; up and down keep the desktop's repeats.
constexpr uint16_t kSteerKey[PadRepeat::DIRECTIONS] = {0, 0, KEY_LEFT, KEY_RIGHT};
} // namespace

PadRepeat::PadRepeat() : PadRepeat(kDirectionKey) {}

PadRepeat::PadRepeat(const uint16_t (&rKeys)[DIRECTIONS]) {
    std::copy(std::begin(rKeys), std::end(rKeys), mnKey);
}

void PadRepeat::Update(const bool (&rHeld)[DIRECTIONS], uint64_t nNowMs, std::vector<uint16_t>& rKeys) {
    for (int i = 0; i < DIRECTIONS; ++i) {
        // Only the change from released to held gives a key, so calling this again with the same
        // flags adds nothing. A press at 1000 ms sets the first repeat to 1250. A release just
        // clears the flag; the old time left in mnNext is not read until a new press overwrites
        // it.
        if (rHeld[i] && !mbHeld[i]) {
            rKeys.push_back(mnKey[i]);
            mnNext[i] = nNowMs + kRepeatDelayMs;
        }
        mbHeld[i] = rHeld[i];
    }
}

void PadRepeat::Due(uint64_t nNowMs, std::vector<uint16_t>& rKeys) {
    for (int i = 0; i < DIRECTIONS; ++i) {
        if (!mbHeld[i] || nNowMs < mnNext[i])
            continue;
        rKeys.push_back(mnKey[i]);
        // From the due time, or from now when the loop woke late: never two steps at once.
        mnNext[i] = std::max(mnNext[i] + kRepeatIntervalMs, nNowMs + kRepeatIntervalMs / 2);
    }
}

uint64_t PadRepeat::NextDueMs() const {
    uint64_t nNext = UINT64_MAX;
    for (int i = 0; i < DIRECTIONS; ++i)
        if (mbHeld[i])
            nNext = std::min(nNext, mnNext[i]);
    return nNext;
}

// The direction held before is tested first, against the lower threshold, and this gives the
// hysteresis. A value of 7000 stays 1 if it was 1 but stays 0 if it was 0. A stick thrown straight
// across, from 1 to -9000, fails the release test and comes out as -1 without passing through 0.
int32_t SdlPads::StickDirection(int32_t nValue, int32_t nBefore) {
    if (nBefore < 0 && nValue < -kStickRelease)
        return -1;
    if (nBefore > 0 && nValue > kStickRelease)
        return 1;
    if (nValue < -kStickEngage)
        return -1;
    if (nValue > kStickEngage)
        return 1;
    return 0;
}

uint16_t SdlPads::MapButton(uint8_t nSdlButton) {
    switch (nSdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return KEY_PAD_A;
    case SDL_CONTROLLER_BUTTON_START:
        return KEY_PAD_START;
    default:
        return 0;
    }
}

SdlPads::SdlPads() : maSteerRepeat(kSteerKey) {
    // Controllers already plugged in are announced as added by the first events.
    mbReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Controllers are closed before the subsystem they belong to ends, and the subsystem is ended only
// if it was started, since SDL counts the starts.
SdlPads::~SdlPads() {
    for (auto& rEntry : maPads)
        SDL_GameControllerClose(rEntry.second.pController);
    maPads.clear();
    if (mbReady)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlPads::Open(int32_t nDeviceIndex) {
    SDL_GameController* pController = SDL_GameControllerOpen(nDeviceIndex);
    if (!pController)
        return;
    // An added event carries a device index, while the later events of a controller carry its
    // instance id; the map is keyed by the id so that those events find their entry.
    const SDL_JoystickID nId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pController));
    if (maPads.count(nId)) {
        // Announced twice (at start-up SDL may both list it and report it): one reference is enough.
        SDL_GameControllerClose(pController);
        return;
    }
    maPads[nId].pController = pController;
}

void SdlPads::Push(uint16_t nCode, std::vector<BackendEvent>& rEvents, bool bRepeat) {
    BackendEvent aEvent;
    aEvent.eType = BackendEvent::Type::Key;
    aEvent.nCode = nCode;
    aEvent.bRepeat = bRepeat;
    rEvents.push_back(aEvent);
}

// Must run after each change to a pad's stick, D-pad or presence. The flags are rebuilt from all
// pads, so a direction held on two controllers is released only when both let go, and moving from
// D-pad to stick without a gap gives no second press. SDL's vertical axis is negative upwards.
void SdlPads::UpdateHeld(std::vector<BackendEvent>& rEvents) {
    bool aHeld[PadRepeat::DIRECTIONS] = {};
    for (const auto& rEntry : maPads) {
        const Pad& r = rEntry.second;
        aHeld[PadRepeat::UP] |= r.bDpad[PadRepeat::UP] || r.nStickY < 0;
        aHeld[PadRepeat::DOWN] |= r.bDpad[PadRepeat::DOWN] || r.nStickY > 0;
        aHeld[PadRepeat::LEFT] |= r.bDpad[PadRepeat::LEFT] || r.nStickX < 0;
        aHeld[PadRepeat::RIGHT] |= r.bDpad[PadRepeat::RIGHT] || r.nStickX > 0;
    }
    std::vector<uint16_t> aKeys;
    maRepeat.Update(aHeld, SDL_GetTicks64(), aKeys);
    for (uint16_t nCode : aKeys)
        Push(nCode, rEvents);
}

bool SdlPads::Translate(const SDL_Event& rEvent, std::vector<BackendEvent>& rEvents) {
    switch (rEvent.type) {
    case SDL_CONTROLLERDEVICEADDED:
        Open(rEvent.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = maPads.find(rEvent.cdevice.which);
        if (it == maPads.end())
            return true;
        SDL_GameControllerClose(it->second.pController);
        // The entry goes before UpdateHeld runs, so that a direction held only by the unplugged
        // controller stops repeating.
        maPads.erase(it);
        UpdateHeld(rEvents);
        Push(KEY_PAD_REMOVED, rEvents);
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        // Events of a controller that was not opened are still taken, but have no effect.
        auto it = maPads.find(rEvent.cbutton.which);
        if (it == maPads.end())
            return true;
        const bool bDown = rEvent.type == SDL_CONTROLLERBUTTONDOWN;
        int nDir = -1;
        switch (rEvent.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            nDir = PadRepeat::UP;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            nDir = PadRepeat::DOWN;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            nDir = PadRepeat::LEFT;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            nDir = PadRepeat::RIGHT;
            break;
        default:
            break;
        }
        // A D-pad button needs both press and release to track holding; other buttons give a key
        // on the press alone, and only if MapButton knows them.
        if (nDir >= 0) {
            it->second.bDpad[nDir] = bDown;
            UpdateHeld(rEvents);
        } else if (bDown) {
            if (const uint16_t nCode = MapButton(rEvent.cbutton.button))
                Push(nCode, rEvents);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto it = maPads.find(rEvent.caxis.which);
        if (it == maPads.end())
            return true;
        Pad& r = it->second;
        const int32_t nValue = rEvent.caxis.value;
        switch (rEvent.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            r.nStickX = StickDirection(nValue, r.nStickX);
            UpdateHeld(rEvents);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            r.nStickY = StickDirection(nValue, r.nStickY);
            UpdateHeld(rEvents);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            // Between the two thresholds the state stays as it is: 20000 fires once, 10000 changes
            // nothing, and 8000 arms the trigger again without an event.
            if (!r.bTrigger && nValue > kTriggerEngage) {
                r.bTrigger = true;
                Push(KEY_PAD_TRIGGER, rEvents);
            } else if (r.bTrigger && nValue < kTriggerRelease) {
                r.bTrigger = false;
            }
            break;
        default:
            break;
        }
        return true;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERDEVICEREMAPPED:
        // Joysticks without a controller mapping are not used; controllers come as controller events.
        return true;
    default:
        return false;
    }
}

// Both repeaters fill one list, and its keys go out marked as repeats, unlike the first presses
// pushed by UpdateHeld.
void SdlPads::Repeat(std::vector<BackendEvent>& rEvents, uint64_t nNowMs) {
    std::vector<uint16_t> aKeys;
    maRepeat.Due(nNowMs, aKeys);
    maSteerRepeat.Due(nNowMs, aKeys);
    for (uint16_t nCode : aKeys)
        Push(nCode, rEvents, true);
}

uint64_t SdlPads::MsToNextWake(uint64_t nNow) const {
    const uint64_t nSteerDue = maSteerRepeat.NextDueMs();
    // With no controller open, maRepeat has no direction held and can be left out.
    const uint64_t nDue = maPads.empty() ? nSteerDue : std::min(nSteerDue, maRepeat.NextDueMs());
    // A time already past gives 0, as the unsigned subtraction would otherwise wrap to a huge
    // wait. With a controller open, a repeat 4 ms away gives 4 and one 200 ms away gives kPollMs.
    const uint64_t nToDue = nDue == UINT64_MAX ? UINT64_MAX : (nDue > nNow ? nDue - nNow : 0);
    return maPads.empty() ? nToDue : std::min(kPollMs, nToDue);
}

int SdlPads::SteerDirection(int32_t nSdlKey) {
    switch (nSdlKey) {
    case SDLK_LEFT:
        return PadRepeat::LEFT;
    case SDLK_RIGHT:
        return PadRepeat::RIGHT;
    default:
        return -1;
    }
}

// Keys other than the two arrows pass through without touching any state.
bool SdlPads::KeyDown(int32_t nSdlKey, uint64_t nNowMs) {
    const int nDir = SteerDirection(nSdlKey);
    if (nDir < 0)
        return true;
    if (mbSteerHeld[nDir])
        return false;
    mbSteerHeld[nDir] = true;
    // The press itself goes on as the key event; the repeater only takes the time.
    std::vector<uint16_t> aAtOnce;
    maSteerRepeat.Update(mbSteerHeld, nNowMs, aAtOnce);
    return true;
}

void SdlPads::KeyUp(int32_t nSdlKey, uint64_t nNowMs) {
    const int nDir = SteerDirection(nSdlKey);
    if (nDir < 0 || !mbSteerHeld[nDir])
        return;
    mbSteerHeld[nDir] = false;
    std::vector<uint16_t> aNone;
    // Clearing the flag is what stops Due and NextDueMs from counting this key. The list stays
    // empty, since the other arrow, if down, was already held.
    maSteerRepeat.Update(mbSteerHeld, nNowMs, aNone);
}

// The flags must be cleared here, or KeyDown would take the next real press for a desktop repeat
// and drop it. A key taken up again waits the full kRepeatDelayMs before repeating.
void SdlPads::KeyboardLost(uint64_t nNowMs) {
    for (bool& rHeld : mbSteerHeld)
        rHeld = false;
    std::vector<uint16_t> aNone;
    maSteerRepeat.Update(mbSteerHeld, nNowMs, aNone);
}
