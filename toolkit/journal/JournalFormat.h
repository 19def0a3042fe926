#pragma once
// The journal's lines: written by JournalWriter as the loop turns, read back one record at a time by
// JournalReader. A text file, one record a line, fields separated by one blank (docs/replay-format.md):
//
//   quorvan-journal 2            the first line: the format and its version
//   build TEXT                   the program and plug-in that made it
//   pack HEX                     the resource pack's identity
//   lang LANG                    the pack's language that played
//   text TEXT                    the text rasteriser that drew the pictures (FontRaster::Identity)
//   clock MS                     the loop's clock when recording began
//   t MS                         a turn: the loop waited, and its clock moved on by MS
//   k WIN CODE REPEAT            a key for window WIN (0: the focused window), in the turn above
//   m WIN X Y                    the pointer moved to X Y in WIN's client area
//   d WIN X Y BUTTONS            a mouse button went down
//   u WIN X Y BUTTONS            a mouse button went up
//   c WIN                        WIN's close button
//   x                            the backend had no more events (the program was told to stop)
//   o MS                         the game read the time of day: MS since midnight
//   s TURN STATE PICTURE         the checksums of the game's state and of the game window's picture
//                                after TURN turns, in hex
//   end TURN                     the recording ended after TURN turns
//
// WIN is a top-level window's place among those alive, in the order they were made, from 1.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Journal.h"
#include "src/Backend.h"

constexpr const char* kJournalMagic = "quorvan-journal 2";
// The first line of the journals of the format before, whose checksums held the picture alone: this
// program refuses them with one line.
constexpr const char* kJournalMagicOld = "quorvan-journal 1";
// The longest line a journal holds; a longer one is broken.
constexpr size_t kJournalLineMax = 256;

// Appends records to an open file. Write errors are remembered (the first one) and reported by Close.
class JournalWriter {
public:
    explicit JournalWriter(std::FILE* pFile) : mpFile(pFile) {}
    ~JournalWriter();
    void Header(const JournalIdentity& rIdentity, uint64_t nClock);
    void Turn(uint64_t nAdvance, const std::vector<BackendEvent>& rEvents,
              const std::vector<uint64_t>& rWindows, bool bMore);
    void TimeOfDay(int32_t nMs);
    void Checksum(uint64_t nTurn, uint64_t nState, uint64_t nPicture);
    void End(uint64_t nTurns);
    void Flush();
    // Closes the file; false with the reason when any write failed.
    bool Close(std::string& rError);

private:
    void Line(const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
    std::FILE* mpFile;
    int mnError = 0;
};

// One record of a journal, as read.
struct JournalRecord {
    enum class Kind { Turn, TimeOfDay, Checksum, End, Eof } eKind = Kind::Eof;
    uint64_t nValue = 0;               // Turn: the clock's advance; TimeOfDay: ms; Checksum, End: turn
    uint64_t nState = 0;               // Checksum: of the game's state
    uint64_t nPicture = 0;             // Checksum: of the game window's picture
    std::vector<BackendEvent> aEvents; // Turn: its events, pWindow unset
    std::vector<uint64_t> aWindows;    // Turn: the window number of each event
    bool bMore = true;                 // Turn: false when the backend had no more events
    size_t nLine = 0;                  // where the record starts
};

// Reads a journal record by record. A broken line sets an error naming FILE:LINE.
class JournalReader {
public:
    // Opens rPath and reads the header. False with "FILE:LINE: ..." or "FILE: ..." in rError.
    bool Open(const std::string& rPath, std::string& rError);
    ~JournalReader();
    const JournalIdentity& GetIdentity() const { return maIdentity; }
    uint64_t GetStartClock() const { return mnStartClock; }
    // The next record; false with rError set when its line is broken.
    bool Next(JournalRecord& rRecord, std::string& rError);
    const std::string& GetPath() const { return maPath; }
    size_t GetLine() const { return mnLine; }

private:
    // Reads one line into maLine (without its newline); false at the end of the file.
    bool ReadLine(std::string& rError);
    bool Fail(std::string& rError, const std::string& rWhy) const;
    std::FILE* mpFile = nullptr;
    std::string maPath;
    std::string maLine;
    bool mbPending = false; // maLine holds a line read ahead, not yet taken
    size_t mnLine = 0;
    JournalIdentity maIdentity;
    uint64_t mnStartClock = 0;
};
