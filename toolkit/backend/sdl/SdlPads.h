#pragma once
// Game controllers through SDL's game controller API, turned into the toolkit's controller keys
// (KEY_PAD_...): the D-pad and the left stick as the four directions, A, Start and the right trigger,
// and KEY_PAD_REMOVED when a controller is unplugged. Controllers come and go while the program runs.
// A held direction repeats as a held key does (first at once, then after kRepeatDelayMs every
// kRepeatIntervalMs), whatever holds it (D-pad or stick, one controller or several); buttons do not
// repeat. The keyboard's steering keys (the left and right arrows) repeat at the same pace while held,
// whatever the desktop's own repeat delay and rate. Internal to the SDL backend.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "src/Backend.h"

// Repeats of the four directions held on all controllers together, or of the keyboard's arrows. Pure,
// for tests.
class PadRepeat {
public:
    static constexpr uint64_t kRepeatDelayMs = 250;
    static constexpr uint64_t kRepeatIntervalMs = 40; // 25 steps a second, a keyboard's usual pace
    enum Direction { UP, DOWN, LEFT, RIGHT, DIRECTIONS };

    // The keys given for the four directions: the controller's by default.
    PadRepeat();
    explicit PadRepeat(const uint16_t (&rKeys)[DIRECTIONS]);

    // The directions held now; a direction that has just become held gives its key at once.
    void Update(const bool (&rHeld)[DIRECTIONS], uint64_t nNowMs, std::vector<uint16_t>& rKeys);
    // The repeats due at nNowMs, at most one per direction (a late wake-up does not burst).
    void Due(uint64_t nNowMs, std::vector<uint16_t>& rKeys);
    // When the next repeat is due; UINT64_MAX while nothing is held.
    uint64_t NextDueMs() const;

private:
    uint16_t mnKey[DIRECTIONS] = {};
    bool mbHeld[DIRECTIONS] = {};
    uint64_t mnNext[DIRECTIONS] = {};
};

class SdlPads {
public:
    // A stick direction counts as held past kStickEngage and until it falls back inside kStickRelease
    // (of SDL's 32767), so that a stick resting near the edge of its dead zone does not chatter.
    static constexpr int32_t kStickEngage = 8000;
    static constexpr int32_t kStickRelease = 6000;
    // The right trigger fires past half its travel and must come back under a quarter to fire again.
    static constexpr int32_t kTriggerEngage = 16384;
    static constexpr int32_t kTriggerRelease = 8192;
    // While a controller is open the loop wakes at least this often: SDL reads controllers only when
    // its events are pumped, and their devices do not wake the wait on the display connection.
    static constexpr uint64_t kPollMs = 10;

    // -1, 0 or 1: the stick axis's direction given its value and the direction it stood at before.
    static int32_t StickDirection(int32_t nValue, int32_t nBefore);
    // The toolkit key of a controller button, 0 for a button the toolkit has none for.
    static uint16_t MapButton(uint8_t nSdlButton);

    // Starts SDL's controller subsystem; without it (no support on the machine) there are no controllers.
    SdlPads();
    // Closes every controller and ends the subsystem.
    ~SdlPads();
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;

    // Takes a controller event (true) and appends what it means; false for any other event.
    bool Translate(const SDL_Event& rEvent, std::vector<BackendEvent>& rEvents);
    // Appends the repeats due at nNowMs (SDL's ticks), of the controllers and of the steering keys.
    void Repeat(std::vector<BackendEvent>& rEvents, uint64_t nNowMs);
    void Repeat(std::vector<BackendEvent>& rEvents) { Repeat(rEvents, SDL_GetTicks64()); }
    // Milliseconds from nNowMs until the loop must wake for the controllers or a held steering key;
    // UINT64_MAX with no controller open and no steering key held.
    uint64_t MsToNextWake(uint64_t nNowMs) const;
    uint64_t MsToNextWake() const { return MsToNextWake(SDL_GetTicks64()); }

    // A press of an SDL key at nNowMs: true when it goes on as a key event. A steering key already held
    // is the desktop's repeat of it, dropped (its repeats come from Repeat); any other key goes on.
    bool KeyDown(int32_t nSdlKey, uint64_t nNowMs);
    // A release of an SDL key: a steering key stops repeating.
    void KeyUp(int32_t nSdlKey, uint64_t nNowMs);
    // The keyboard went to another program: releases of its keys may never come, so the steering keys
    // stop repeating; a key still down is taken up again at its next press, the desktop's repeat.
    void KeyboardLost(uint64_t nNowMs);

private:
    struct Pad {
        SDL_GameController* pController = nullptr;
        int32_t nStickX = 0, nStickY = 0; // -1, 0 or 1
        bool bDpad[PadRepeat::DIRECTIONS] = {};
        bool bTrigger = false;
    };
    void Open(int32_t nDeviceIndex);
    void UpdateHeld(std::vector<BackendEvent>& rEvents);
    static void Push(uint16_t nCode, std::vector<BackendEvent>& rEvents, bool bRepeat = false);

    static int SteerDirection(int32_t nSdlKey);

    bool mbReady = false;
    std::map<SDL_JoystickID, Pad> maPads;
    PadRepeat maRepeat;
    bool mbSteerHeld[PadRepeat::DIRECTIONS] = {};
    PadRepeat maSteerRepeat;
};
