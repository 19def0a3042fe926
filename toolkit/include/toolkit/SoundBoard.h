#pragma once
// The game's sounds, by id. The program hands the resource pack's sounds to the backend once before play
// (SetSounds); the game then asks for a sound where its event happens (Play). Ids the pack has no sound
// for are ignored, so a pack without sounds plays silent.
//
// One voice per sound: a sound asked for again while it still plays starts over from its beginning,
// except within RESTART_GAP_MS of its last start, when the request is dropped (starts that close sound as
// one). However many enemies die in a second, each sound plays at most once at a time, and never more
// often than every RESTART_GAP_MS.
//
// Volume (0 to 100, default 100) and mute (default off) apply to what plays and what will play; while
// muted or at volume 0, Play starts nothing at all. Every call comes from the loop's thread.
#include <cstdint>
#include <map>
#include <string>

#include "Sound.h"

class SoundBoard {
public:
    static constexpr uint64_t RESTART_GAP_MS = 50;

    // Hands aSounds over to the backend (which keeps what it needs; a caller that has no more use for
    // them moves them in, so that their samples are not held twice) and remembers their ids. Returns
    // false with a one-line reason in rWhy when the backend can play none of them (no audio device);
    // the game then runs silent.
    static bool SetSounds(std::map<uint16_t, Sound> aSounds, std::string& rWhy);
    // Starts sound nId now, by the rule above. Tells the observer (ToolkitObserver::OnSound) of every
    // start.
    static void Play(uint16_t nId);

    static void SetVolume(int32_t nPercent); // clamped to 0 to 100
    static int32_t GetVolume();
    static void SetMuted(bool bMuted);
    static bool IsMuted();
};
