#pragma once
// Loop statistics of a live run, for measuring frame pacing from outside the program. Off unless the
// environment variable QUORVAN_STATS names a file: the program then counts, in steps of 100 ms of the
// loop's clock, how often the game window (the first top-level window painted) was painted and
// presented, and writes the counts there when it exits:
//
//   # quorvan loop statistics
//   first_present_realtime_ns N     the wall-clock time (CLOCK_REALTIME) of the game window's first present
//   first_present_after_start_ms N  the same, in loop milliseconds after the statistics began
//   step_ms 100
//   T PAINTS PRESENTS               one line per step, T the step's start in loop milliseconds
//   key T CODE US                   input to picture: a key (toolkit code with modifiers) handled at
//                                   loop millisecond T took US microseconds from its arrival to the
//                                   moment the first picture painted after it was on the screen
//
// Input to picture runs from the backend's reading of the key to the end of showing the first picture
// of the game window whose paint began after the key was handled (the backend tells when a picture was
// handed over and when it was shown). One key is followed at a time: keys that come while one is being
// followed are not measured. Backends that cannot tell when a picture was shown give no key lines.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "toolkit/ToolkitObserver.h"

class LoopStats : public ToolkitObserver {
public:
    static constexpr uint64_t kStepMs = 100;

    LoopStats() = default;
    ~LoopStats() override;
    LoopStats(const LoopStats&) = delete;
    LoopStats& operator=(const LoopStats&) = delete;

    // Opens rPath for writing and starts counting from now, never waiting for it: a FIFO that nobody
    // reads is refused. False with a one-line reason in rError.
    bool Open(const std::string& rPath, std::string& rError);
    // Writes the counts and closes the file. False with a one-line reason when writing failed.
    bool Write(std::string& rError);

    void OnPaint(const Window& rWindow) override;
    void OnPresent(const Window& rWindow) override;
    void OnKeyHandled(uint16_t nCode, uint64_t nArrivalNs) override;

private:
    struct Step {
        uint32_t nPaints = 0;
        uint32_t nPresents = 0;
    };
    struct KeySample {
        uint64_t nAtMs = 0;
        uint16_t nCode = 0;
        uint64_t nLatencyNs = 0;
    };
    // The step of the loop's current time, or null when the window is not the game window.
    Step* ImplStep(const Window& rWindow);
    // Ends the followed key's measurement once its picture has been shown.
    void ImplCheckShown(const Window& rGameWindow);

    std::FILE* mpFile = nullptr;
    std::string maPath;
    uint64_t mnStartMs = 0;
    uint64_t mnGameSerial = 0; // serial of the game window; 0 until the first top-level paint
    int64_t mnFirstPresentRealNs = -1;
    uint64_t mnFirstPresentMs = 0;
    std::vector<Step> maSteps;

    // The key being followed: handled, then (mbKeyPainted) painted at mnKeyPaintNs.
    bool mbKeyFollowed = false;
    bool mbKeyPainted = false;
    KeySample maKey;
    uint64_t mnKeyArrivalNs = 0;
    uint64_t mnKeyPaintNs = 0;
    std::vector<KeySample> maKeys;
};
