/*
 * Turns a recorded game into lines of text and back. The writer prints each record to a stdio
 * stream it owns, stops at the first failed write and reports it from Close, so Header has to come
 * first and Close last. The reader's Open takes the fixed header; after that Next gives one record
 * a call and gathers a turn's event lines by reading ahead, keeping the line that ended the turn
 * for the following call. Inside the reader, a false result with an empty rError means the end of
 * the file, and one with text means a broken line.
 */
#include "JournalFormat.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace {

// Identity fields are one printable ASCII token each (a build text may hold blanks), cut to fit a line.
std::string IdentityText(const std::string& rText) {
    std::string aOut;
    for (char c : rText) {
        if (aOut.size() >= 200)
            break;
        aOut += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return aOut.empty() ? "-" : aOut;
}

// Splits a line at single blanks; false for an empty field (two blanks, or a blank at either end).
bool SplitFields(const std::string& rLine, std::vector<std::string>& rFields) {
    rFields.clear();
    size_t nStart = 0;
    while (true) {
        const size_t nEnd = rLine.find(' ', nStart);
        // "k 1 5 0" gives four fields; no blank follows the last, so nEnd is npos and substr takes
        // the rest. An empty line is one empty field and fails as well.
        const std::string aField = rLine.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
        if (aField.empty())
            return false;
        rFields.push_back(aField);
        if (nEnd == std::string::npos)
            return true;
        nStart = nEnd + 1;
    }
}

// A decimal number of at most nMax, digits only.
bool ParseNumber(const std::string& rText, uint64_t nMax, uint64_t& rValue) {
    // 20 digits is the length of the largest 64-bit number. rValue is set only on success, so a
    // caller's default survives a refusal.
    if (rText.empty() || rText.size() > 20)
        return false;
    uint64_t n = 0;
    for (char c : rText) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t nDigit = uint64_t(c - '0');
        if (n > (nMax - nDigit) / 10)
            return false;
        n = n * 10 + nDigit;
    }
    rValue = n;
    return true;
}

// Takes lower-case digits only, which is how Checksum prints them. Sixteen digits fill 64 bits
// exactly, so the shift pushes none out: "1f" gives 1, then 1 * 16 + 15 = 31.
bool ParseHex(const std::string& rText, uint64_t& rValue) {
    if (rText.empty() || rText.size() > 16)
        return false;
    uint64_t n = 0;
    for (char c : rText) {
        int nDigit;
        if (c >= '0' && c <= '9')
            nDigit = c - '0';
        else if (c >= 'a' && c <= 'f')
            nDigit = c - 'a' + 10;
        else
            return false;
        n = (n << 4) | uint64_t(nDigit);
    }
    rValue = n;
    return true;
}

} // namespace

// Close sets mpFile to null, so the stream is closed here only when Close was not called.
JournalWriter::~JournalWriter() {
    if (mpFile)
        std::fclose(mpFile);
}

void JournalWriter::Line(const char* pFormat, ...) {
    // After a failure nothing more is written, so no later record can follow a gap.
    if (!mpFile || mnError)
        return;
    va_list aArgs;
    va_start(aArgs, pFormat);
    // Cleared so that an old errno is not taken for this failure's reason. Where the library sets
    // none, EIO stands in, because mnError 0 means that nothing failed.
    errno = 0;
    const int n = std::vfprintf(mpFile, pFormat, aArgs);
    va_end(aArgs);
    if (n < 0 || std::fputc('\n', mpFile) == EOF)
        mnError = errno ? errno : EIO;
}

// Open takes these lines by position, so their order must stay that of its aKeys.
void JournalWriter::Header(const JournalIdentity& rIdentity, uint64_t nClock) {
    Line("%s", kJournalMagic);
    Line("build %s", IdentityText(rIdentity.aBuild).c_str());
    Line("pack %s", IdentityText(rIdentity.aPack).c_str());
    Line("lang %s", IdentityText(rIdentity.aLanguage).c_str());
    Line("text %s", IdentityText(rIdentity.aText).c_str());
    Line("clock %" PRIu64, nClock);
}

// rWindows runs parallel to rEvents and must be as long. A turn of 16 ms with one pointer move in
// window 1 becomes "t 16" and then "m 1 40 25".
void JournalWriter::Turn(uint64_t nAdvance, const std::vector<BackendEvent>& rEvents,
                         const std::vector<uint64_t>& rWindows, bool bMore) {
    Line("t %" PRIu64, nAdvance);
    for (size_t i = 0; i < rEvents.size(); ++i) {
        const BackendEvent& r = rEvents[i];
        const uint64_t nWin = rWindows[i];
        switch (r.eType) {
        case BackendEvent::Type::Key:
            Line("k %" PRIu64 " %u %d", nWin, unsigned(r.nCode), r.bRepeat ? 1 : 0);
            break;
        case BackendEvent::Type::MouseMove:
            Line("m %" PRIu64 " %d %d", nWin, int(r.aPos.X()), int(r.aPos.Y()));
            break;
        case BackendEvent::Type::MouseButtonDown:
        case BackendEvent::Type::MouseButtonUp:
            Line("%c %" PRIu64 " %d %d %u", r.eType == BackendEvent::Type::MouseButtonDown ? 'd' : 'u', nWin,
                 int(r.aPos.X()), int(r.aPos.Y()), unsigned(r.nButtons));
            break;
        case BackendEvent::Type::Close:
            Line("c %" PRIu64, nWin);
            break;
        }
    }
    // Written after the events, before any other record, so that the reader still counts it to
    // this turn.
    if (!bMore)
        Line("x");
}

void JournalWriter::TimeOfDay(int32_t nMs) {
    Line("o %d", int(nMs));
}

void JournalWriter::Checksum(uint64_t nTurn, uint64_t nState, uint64_t nPicture) {
    Line("s %" PRIu64 " %016" PRIx64 " %016" PRIx64, nTurn, nState, nPicture);
}

void JournalWriter::End(uint64_t nTurns) {
    Line("end %" PRIu64, nTurns);
}

// Hands the buffered lines to the system, so that they outlive a crash of the program. A failure
// is remembered like one in Line.
void JournalWriter::Flush() {
    if (mpFile && !mnError && std::fflush(mpFile) != 0)
        mnError = errno ? errno : EIO;
}

bool JournalWriter::Close(std::string& rError) {
    if (!mpFile)
        return mnError == 0;
    Flush();
    if (std::fclose(mpFile) != 0 && !mnError)
        mnError = errno ? errno : EIO;
    // fclose ends the stream even when it fails, so the pointer must go in either case or the
    // destructor would close it again.
    mpFile = nullptr;
    if (mnError) {
        rError = std::string("the journal is incomplete: ") + std::strerror(mnError);
        return false;
    }
    return true;
}

JournalReader::~JournalReader() {
    if (mpFile)
        std::fclose(mpFile);
}

// Returns false each time, so that callers can report and leave in one statement. mnLine is the
// line read last: a bad clock, on the header's sixth line, gives "PATH:6: bad clock ...".
bool JournalReader::Fail(std::string& rError, const std::string& rWhy) const {
    rError = maPath + ":" + std::to_string(mnLine) + ": " + rWhy;
    return false;
}

// Callers clear rError first, since only its text tells a line that is too long from the end of
// the file. A pending line is handed out again as it stands in maLine, without counting it twice.
bool JournalReader::ReadLine(std::string& rError) {
    if (mbPending) {
        mbPending = false;
        return true;
    }
    maLine.clear();
    // An int, so that EOF stays distinct from a byte of value 0xFF.
    int c;
    while ((c = std::fgetc(mpFile)) != EOF && c != '\n') {
        // A line of 256 bytes passes; a 257th byte breaks it. The line is counted first so that
        // the message names it.
        if (maLine.size() >= kJournalLineMax) {
            ++mnLine;
            return Fail(rError, "line longer than " + std::to_string(kJournalLineMax) + " bytes");
        }
        maLine += char(c);
    }
    if (c == EOF && maLine.empty())
        return false;
    ++mnLine;
    // A last line without its newline was cut short as it was written: it counts as not there.
    if (c == EOF)
        return false;
    return true;
}

bool JournalReader::Open(const std::string& rPath, std::string& rError) {
    maPath = rPath;
    // Binary mode keeps carriage returns, so a file saved with CRLF line ends already fails at the
    // first line.
    mpFile = std::fopen(rPath.c_str(), "rb");
    if (!mpFile) {
        rError = rPath + ": cannot open the journal: " + std::strerror(errno);
        return false;
    }
    const char* aKeys[] = {"build", "pack", "lang", "text", "clock"};
    std::string aValues[5];
    rError.clear();
    if (!ReadLine(rError) || maLine != kJournalMagic) {
        if (!rError.empty())
            return false;
        if (maLine == kJournalMagicOld)
            return Fail(rError,
                        "a journal of the older format 1, which this program no longer plays (it plays "
                        "format 2, whose checksums hold the game's state beside its picture)");
        return Fail(rError, "not a journal of this program (its first line is not '" +
                                std::string(kJournalMagic) + "')");
    }
    for (int i = 0; i < 5; ++i) {
        if (!ReadLine(rError))
            return rError.empty() ? Fail(rError, "the journal ends inside its header") : false;
        const std::string aKey = std::string(aKeys[i]) + " ";
        if (maLine.compare(0, aKey.size(), aKey) != 0 || maLine.size() == aKey.size())
            return Fail(rError, "expected '" + std::string(aKeys[i]) + " ...'");
        aValues[i] = maLine.substr(aKey.size());
    }
    // The order follows JournalIdentity's fields: build, pack, language, text.
    maIdentity = {aValues[0], aValues[1], aValues[2], aValues[3]};
    // The start is held to half the 64-bit range and Next allows a turn at most a day, which
    // leaves the running clock ample room.
    if (!ParseNumber(aValues[4], std::numeric_limits<uint64_t>::max() / 2, mnStartClock))
        return Fail(rError, "bad clock '" + aValues[4] + "'");
    return true;
}

// The end of the file is a record too: true with kind Eof, also when the last line was cut short.
// False is kept for broken lines.
bool JournalReader::Next(JournalRecord& rRecord, std::string& rError) {
    rRecord = JournalRecord();
    rError.clear();
    if (!ReadLine(rError)) {
        rRecord.eKind = JournalRecord::Kind::Eof;
        return rError.empty();
    }
    // Kept in the record because reading ahead for events moves mnLine past the turn's own line.
    rRecord.nLine = mnLine;
    std::vector<std::string> aFields;
    if (!SplitFields(maLine, aFields))
        return Fail(rError, "broken line");
    const std::string& rKind = aFields[0];
    auto Number = [&](size_t i, uint64_t nMax, uint64_t& rValue) {
        return i < aFields.size() && ParseNumber(aFields[i], nMax, rValue);
    };
    if (rKind == "o" && aFields.size() == 2) {
        rRecord.eKind = JournalRecord::Kind::TimeOfDay;
        if (!Number(1, 24 * 3600 * 1000 - 1, rRecord.nValue))
            return Fail(rError, "bad time of day");
        return true;
    }
    if (rKind == "s" && aFields.size() == 4) {
        rRecord.eKind = JournalRecord::Kind::Checksum;
        if (!Number(1, UINT32_MAX * uint64_t(1024), rRecord.nValue) ||
            !ParseHex(aFields[2], rRecord.nState) || !ParseHex(aFields[3], rRecord.nPicture))
            return Fail(rError, "bad checksum record");
        return true;
    }
    if (rKind == "end" && aFields.size() == 2) {
        rRecord.eKind = JournalRecord::Kind::End;
        if (!Number(1, UINT32_MAX * uint64_t(1024), rRecord.nValue))
            return Fail(rError, "bad end record");
        return true;
    }
    if (rKind != "t" || aFields.size() != 2 || !Number(1, 24 * 3600 * 1000, rRecord.nValue))
        return Fail(rError, "expected a turn ('t MS'), a time of day, a checksum or the end");
    rRecord.eKind = JournalRecord::Kind::Turn;
    // The turn's events follow it, up to the next record of another kind.
    while (ReadLine(rError)) {
        // This refills aFields, which rKind refers into, so rKind must not be read from here on.
        if (!SplitFields(maLine, aFields))
            return Fail(rError, "broken line");
        const std::string& rEv = aFields[0];
        // Counts the letter itself, so "k" with its three numbers wants 4. Zero marks a line that
        // is no event.
        const size_t nWant = rEv == "k"                   ? 4
                             : rEv == "m"                 ? 4
                             : (rEv == "d" || rEv == "u") ? 5
                             : rEv == "c"                 ? 2
                                                          : 0;
        if (rEv == "x" && aFields.size() == 1) {
            rRecord.bMore = false;
            continue;
        }
        if (nWant == 0) {
            // Also taken by a line of unknown kind: this turn is still returned, and the next call
            // reports the line.
            mbPending = true;
            break;
        }
        if (aFields.size() != nWant)
            return Fail(rError, "event '" + rEv + "' needs " + std::to_string(nWant - 1) + " numbers");
        BackendEvent aEvent;
        uint64_t nWin = 0, a = 0, b = 0, n = 0;
        if (!Number(1, UINT32_MAX, nWin))
            return Fail(rError, "bad window number");
        if (rEv == "k") {
            if (!Number(2, 0xFFFF, a) || !Number(3, 1, b))
                return Fail(rError, "bad key");
            aEvent.eType = BackendEvent::Type::Key;
            aEvent.nCode = uint16_t(a);
            aEvent.bRepeat = b != 0;
        } else if (rEv == "c") {
            aEvent.eType = BackendEvent::Type::Close;
        } else {
            // Pointer positions are client coordinates, which may lie outside the window (a drag).
            auto Coord = [&](size_t i, int32_t& r) {
                const std::string& s = aFields[i];
                // ParseNumber knows digits only, so the sign is taken off first: "-12" is read as
                // 12 and negated, and a lone "-" leaves an empty text, which is refused.
                const bool bNeg = !s.empty() && s[0] == '-';
                uint64_t v = 0;
                if (!ParseNumber(bNeg ? s.substr(1) : s, 1000000, v))
                    return false;
                r = bNeg ? -int32_t(v) : int32_t(v);
                return true;
            };
            int32_t nX = 0, nY = 0;
            // A move has no button field, so n stays 0 for it.
            if (!Coord(2, nX) || !Coord(3, nY) || (rEv != "m" && !Number(4, 0xFFFF, n)))
                return Fail(rError, "bad pointer event");
            aEvent.eType = rEv == "m"   ? BackendEvent::Type::MouseMove
                           : rEv == "d" ? BackendEvent::Type::MouseButtonDown
                                        : BackendEvent::Type::MouseButtonUp;
            aEvent.aPos = Point(nX, nY);
            aEvent.nButtons = uint16_t(n);
        }
        // Both lists grow together: playback finds an event's window under the same index.
        rRecord.aEvents.push_back(aEvent);
        rRecord.aWindows.push_back(nWin);
    }
    // The end of the file just closes the turn, and the next call returns Eof. A line that is too
    // long fails the turn it followed.
    return rError.empty();
}
