#pragma once
// The two backends of the journal. Each wraps the backend that really runs (a window system, or the
// headless one) and hands everything that has nothing to do with the journal on to it: windows, titles,
// pointers, presents, sounds. They differ in where the loop's clock, the time of day and the events come
// from: the recording takes them from the backend and writes them down; the playback reads them back.
#include <cstdint>
#include <string>
#include <vector>

#include "JournalFormat.h"
#include "src/Backend.h"

// Hands every call on to the wrapped backend.
class ForwardingBackend : public Backend {
public:
    explicit ForwardingBackend(Backend& rInner) : mrInner(rInner) {}

    const char* GetName() const override { return mrInner.GetName(); }
    uint64_t GetMonotonicMs() override { return mrInner.GetMonotonicMs(); }
    int32_t GetTimeOfDayMs() override { return mrInner.GetTimeOfDayMs(); }
    bool WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) override {
        return mrInner.WaitEvents(nDeadline, rEvents);
    }
    NativeWindow* CreateNative(Window& rWindow) override { return mrInner.CreateNative(rWindow); }
    void DestroyNative(NativeWindow* pNative) override { mrInner.DestroyNative(pNative); }
    void ShowNative(NativeWindow* pNative, bool bVisible) override { mrInner.ShowNative(pNative, bVisible); }
    void FocusNative(NativeWindow* pNative) override { mrInner.FocusNative(pNative); }
    void SetNativeTitle(NativeWindow* pNative, const String& rTitle) override {
        mrInner.SetNativeTitle(pNative, rTitle);
    }
    void SetNativePosSize(NativeWindow* pNative, const Point& rOuterPos, const Size& rClientSize) override {
        mrInner.SetNativePosSize(pNative, rOuterPos, rClientSize);
    }
    void SetNativePointer(NativeWindow* pNative, const Pointer& rPointer) override {
        mrInner.SetNativePointer(pNative, rPointer);
    }
    void GetDefaultBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) override {
        mrInner.GetDefaultBorder(rLeft, rTop, rRight, rBottom);
    }
    Size GetScreenSize() override { return mrInner.GetScreenSize(); }
    uint64_t GetPresentInterval() override { return mrInner.GetPresentInterval(); }
    void Present(NativeWindow* pNative, const Window& rTop) override { mrInner.Present(pNative, rTop); }
    bool GetShown(NativeWindow* pNative, uint64_t& rHandedNs, uint64_t& rShownNs) override {
        return mrInner.GetShown(pNative, rHandedNs, rShownNs);
    }
    bool LoadSounds(std::map<uint16_t, Sound> aSounds, std::string& rWhy) override {
        return mrInner.LoadSounds(std::move(aSounds), rWhy);
    }
    void StartSound(uint16_t nId) override { mrInner.StartSound(nId); }
    void SetSoundLevel(int32_t nPercent) override { mrInner.SetSoundLevel(nPercent); }

protected:
    Backend& mrInner;
};

// How often the journal notes the checksums of the game's state and picture, in the loop's milliseconds.
constexpr uint64_t kChecksumEveryMs = 1000;

// The journal names a window by its place among the top-level windows alive, in the order they were
// made, from 1 (0: none, or one no longer alive): the same windows are alive in the same order in
// every playback, whatever serials the loop gave them.
std::vector<uint64_t> EventWindowNumbers(const std::vector<BackendEvent>& rEvents);
Window* TopLevelByNumber(uint64_t nNumber);
// The game window: the oldest top-level window alive; null when none is.
Window* GameWindow();

class RecordingBackend : public ForwardingBackend {
public:
    // The loop's clock runs on the wrapped backend's, read once a turn when the wait ends: every reading
    // in a turn gives the same value, as playback gives it.
    RecordingBackend(Backend& rInner, JournalWriter& rWriter);
    uint64_t GetMonotonicMs() override { return mnClock; }
    int32_t GetTimeOfDayMs() override;
    bool WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) override;
    // Notes the checksums (when a game window is alive) and the end mark, in rWriter (the journal's
    // own, or a copy's).
    void End(JournalWriter& rWriter);
    void SetChecksumHandler(void (*pHandler)(uint64_t, void*), void* pData) {
        mpChecksumHandler = pHandler;
        mpChecksumData = pData;
    }

private:
    void NoteChecksum(JournalWriter& rWriter);
    JournalWriter& mrWriter;
    uint64_t mnClock;
    uint64_t mnTurns = 0;
    uint64_t mnLastChecksum;
    uint64_t mnLastFlush;
    void (*mpChecksumHandler)(uint64_t, void*) = nullptr;
    void* mpChecksumData = nullptr;
};

class PlaybackBackend : public ForwardingBackend {
public:
    // bComparePictures: the recording's text was drawn as this build draws it, so that its pictures'
    // checksums are compared too (the state's always are).
    PlaybackBackend(Backend& rInner, JournalReader& rReader, PlaybackPace ePace, bool bComparePictures);
    uint64_t GetMonotonicMs() override { return mnClock; }
    int32_t GetTimeOfDayMs() override;
    bool WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) override;

    // After the loop: reads what is left of the journal (its last checksum and the end mark).
    bool Finish(std::string& rMessage);
    uint64_t GetTurns() const { return mnTurns; }
    void SetTurnHandler(void (*pHandler)(uint64_t, bool, void*), void* pData) {
        mpTurnHandler = pHandler;
        mpTurnData = pData;
    }

private:
    // Reads records up to the next turn, comparing the checksums on the way. False when playback must
    // stop (the end, a difference, a broken or missing line: mbDone and maMessage say which).
    bool NextTurn(JournalRecord& rTurn);
    bool CompareChecksum(const JournalRecord& rRecord);
    void Stop(const std::string& rMessage, bool bFailed);
    // At the recorded pace: waits on the wrapped backend until the turn is due, serving the player's
    // keys (pause, faster, slower) and the close button. False when the player closed the window.
    bool WaitForTurn(uint64_t nClock);
    std::string Where() const;

    JournalReader& mrReader;
    PlaybackPace mePace;
    bool mbComparePictures;
    uint64_t mnClock;
    uint64_t mnTurns = 0;
    bool mbDone = false;
    bool mbFailed = false;
    bool mbEnded = false; // the end mark was read
    std::string maMessage;
    // The recorded pace: the loop's clock mnPaceClock was due at the wrapped backend's mnPaceReal.
    uint64_t mnPaceClock = 0;
    uint64_t mnPaceReal = 0;
    int32_t mnPaceShift = 0; // playback runs 2^shift times as fast
    bool mbPaused = false;
    bool mbChecksumHere = false; // NextTurn compared a checksum of this moment
    void (*mpTurnHandler)(uint64_t, bool, void*) = nullptr;
    void* mpTurnData = nullptr;
};
