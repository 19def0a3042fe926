#pragma once
// Replays that cannot drift: the loop's journal.
//
// Everything that moves the game comes to it through the loop from the backend: input events, the
// loop's clock (timers run on it) and the time of day (it seeds generated levels). A Recording wraps
// the backend that runs the game and writes down, turn by turn, what the loop was handed; a Playback
// wraps another backend (headless, or a real window) and hands the loop the same again, in the same
// order, with the same clock readings. The game cannot tell the two apart. Now and then the recording
// also notes two checksums, of the game's state and of the game window's picture, and playback compares
// them at the same turn, so a playback that went another way stops with one line naming the turn. The
// picture holds text, drawn by the build's text rasteriser (the desktop's and the page's differ): a
// playback by a build that draws text another way compares the state alone. The format is in
// docs/replay-format.md.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class Backend;

// Where a journal comes from: the program and plug-in that made it, the resource pack it played, the
// pack's language and the text rasteriser that drew its pictures. A playback refuses a journal of
// another build or pack; one of another rasteriser it plays, comparing the game's state alone.
struct JournalIdentity {
    std::string aBuild;
    std::string aPack;
    std::string aLanguage;
    // Filled in by the recording: this build's rasteriser (FontRaster::Identity).
    std::string aText;
};

class JournalWriter;
class RecordingBackend;

// Writes the journal of a game while it plays. Install GetBackend() as the loop's backend; call Finish
// once the loop is done, while the game window is still alive, then remove the backend.
class Recording {
public:
    // Opens rPath for the journal (a new file, or one replaced; never through a link) and writes the
    // identity. Null with a one-line reason in rError when it cannot be written.
    static std::unique_ptr<Recording> Start(Backend& rInner, const std::string& rPath,
                                            const JournalIdentity& rIdentity, std::string& rError);
    ~Recording();

    Backend& GetBackend();
    // Called whenever the journal notes a checksum, with the turn, while the game window shows what
    // was summed (for the tests: the live pictures to compare with playback's).
    void SetChecksumHandler(void (*pHandler)(uint64_t nTurn, void* pData), void* pData);
    // Notes the last checksum and the end mark and closes the file. False with a one-line reason when the
    // journal could not be written whole (a full disk): the game ran, its journal is incomplete.
    bool Finish(std::string& rError);
    // Writes to rPath (a new file, or one replaced; never through a link) the journal so far, ended
    // here: with the checksums of this moment and the end mark, as Finish would end it,
    // while the recording goes on. For a page that offers the game played so far as a download; call
    // between turns. False with a one-line reason.
    bool WriteEndedCopy(const std::string& rPath, std::string& rError);

private:
    Recording() = default;
    std::string maPath;
    std::unique_ptr<JournalWriter> mpWriter;
    std::unique_ptr<RecordingBackend> mpBackend;
};

// Reads only the identity of the journal at rPath (before the pack is opened: its language decides
// which texts play). False with a one-line reason, as Playback::Open gives it.
bool ReadJournalIdentity(const std::string& rPath, JournalIdentity& rIdentity, std::string& rError);

class JournalReader;
class PlaybackBackend;

// How a playback runs: as fast as it can (headless), or at the recorded pace in a real window, where
// P pauses, plus and minus make it twice as fast or as slow (1/8 to 8 times) and the window's close
// button ends it.
enum class PlaybackPace { AsFastAsPossible, Recorded };

class Playback {
public:
    // Opens the journal and reads its identity. Null with a one-line reason ("FILE:LINE: ...") when it
    // is not a journal this program reads.
    static std::unique_ptr<Playback> Open(Backend& rInner, const std::string& rPath, PlaybackPace ePace,
                                          std::string& rError);
    ~Playback();

    const JournalIdentity& GetIdentity() const;
    // Empty when the journal's pictures were drawn by this build's text rasteriser, so that they are
    // compared; else one line saying that they are not, and why.
    const std::string& GetPictureNote() const { return maPictureNote; }
    Backend& GetBackend();
    // Called before every turn with the number of turns played so far and whether the recording's
    // checksum of this moment was just compared (and matched): shots every N turns, or at checksums.
    void SetTurnHandler(void (*pHandler)(uint64_t nTurn, bool bChecksum, void* pData), void* pData);
    // After the loop: true when the whole journal played and every checksum matched; else false with
    // one line saying where it stopped and why (a difference, a cut-off file, a broken line).
    bool Finish(std::string& rMessage);
    // Turns played so far.
    uint64_t GetTurns() const;
    // The loop's clock when the recording began (where playback's clock starts).
    uint64_t GetStartClock() const;

private:
    Playback() = default;
    std::unique_ptr<JournalReader> mpReader;
    std::unique_ptr<PlaybackBackend> mpBackend;
    std::string maPictureNote;
};

// The checksum of a window's picture that journals note (64-bit FNV-1a over its composed pixels).
uint64_t PictureChecksum(const class Window& rWindow);
// The checksum of the game's state that journals note: 64-bit FNV-1a over the number of top-level
// windows alive and, for each in order, the count and the numbers of its Window::GetJournalState.
uint64_t StateChecksum();
