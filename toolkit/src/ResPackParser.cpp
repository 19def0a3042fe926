/*
 * Turns a pack's index text and strings text into entries, and holds the UTF-8, language code and
 * escape checks that go with them. ParseIndex and ParseStrings both walk the text through
 * ForEachLine, pass over ignored lines and judge each other line by itself. A line that breaks a
 * rule adds one message made by FormatError and is left out of the result, so a single pass
 * reports problems from the whole text. Neither parser has a failure return: the caller has to
 * look at rErrors, which they append to without clearing it.
 */
#include "toolkit/ResPackParser.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "toolkit/EdgeRules.h"

namespace respack {

namespace {

// Calls f(line, number) for every line of aText; "\r\n" endings count as "\n".
template <typename F>
void ForEachLine(std::string_view aText, F&& f) {
    // For "a\r\nb" f gets ("a", 1) and then ("b", 2). A line feed at the very end adds no empty
    // last line, and an empty text gives no call. The views handed to f point into aText.
    int32_t nLine = 0;
    size_t nStart = 0;
    while (nStart < aText.size()) {
        size_t nEnd = aText.find('\n', nStart);
        if (nEnd == std::string_view::npos)
            nEnd = aText.size();
        std::string_view aLine = aText.substr(nStart, nEnd - nStart);
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.remove_suffix(1);
        f(aLine, ++nLine);
        nStart = nEnd + 1;
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view a) {
    while (!a.empty() && IsBlank(a.front()))
        a.remove_prefix(1);
    while (!a.empty() && IsBlank(a.back()))
        a.remove_suffix(1);
    return a;
}

bool IsIgnoredLine(std::string_view aLine) {
    // Trimming first lets an indented '#' count as a comment, and the empty test has to come
    // before front(), which needs a character to look at.
    std::string_view a = Trim(aLine);
    return a.empty() || a.front() == '#';
}

// Parses a decimal id of 1 to 65535. On failure sets rWhy.
bool ParseId(std::string_view a, uint16_t& rId, std::string& rWhy) {
    // Without this case an empty field would keep the value 0 and be reported as out of range
    // instead of missing.
    if (a.empty()) {
        rWhy = "missing id";
        return false;
    }
    uint32_t nValue = 0;
    for (char c : a) {
        if (c < '0' || c > '9') {
            rWhy = "id \"" + std::string(a) + "\" is not a number";
            return false;
        }
        nValue = nValue * 10 + uint32_t(c - '0');
        // Stopping at the first value above 65535 keeps nValue at 655359 or less, so a long run of
        // digits cannot wrap round to a valid id.
        if (nValue > 65535)
            break;
    }
    if (nValue < 1 || nValue > 65535) {
        rWhy = "id " + std::string(a) + " is out of range 1 to 65535";
        return false;
    }
    rId = uint16_t(nValue);
    return true;
}

std::string HexByte(unsigned char c) {
    char aBuf[8];
    std::snprintf(aBuf, sizeof aBuf, "0x%02X", unsigned(c));
    return aBuf;
}

// Takes an unsigned char because UTF-8 bytes from 0x80 up would be negative in a signed char and
// pass as control characters.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

// Builds "a.txt:3: bad text (id 7)" from file, line, message and id. A line of 0 or less and a
// negative id are left out, which is how the parsers report a line whose id could not be read.
std::string FormatError(const std::string& rFile, int32_t nLine, const std::string& rMessage, int32_t nId) {
    std::string a = rFile;
    if (nLine > 0)
        a += ":" + std::to_string(nLine);
    a += ": " + rMessage;
    if (nId >= 0)
        a += " (id " + std::to_string(nId) + ")";
    return a;
}

// Returns the byte offset of the lead byte of the first bad sequence, or npos when the text is
// valid. Each sequence is decoded to its code point: E2 82 AC gives 2, then 0x82, then 0x20AC,
// which is above the three-byte minimum of 0x800.
size_t FindInvalidUtf8(std::string_view aText) {
    const auto* p = reinterpret_cast<const unsigned char*>(aText.data());
    const size_t n = aText.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t nMore;
        uint32_t nCode;
        uint32_t nMin;
        if ((c & 0xE0) == 0xC0) {
            nMore = 1, nCode = c & 0x1F, nMin = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            nMore = 2, nCode = c & 0x0F, nMin = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            nMore = 3, nCode = c & 0x07, nMin = 0x10000;
        } else {
            // A continuation byte with no lead byte before it, or a byte from 0xF8 up, cannot
            // start a sequence.
            return i;
        }
        // The sequence needs nMore + 1 bytes, so this test keeps the loop below from reading past
        // the end when the text is cut inside a character.
        if (n - i <= nMore)
            return i;
        for (size_t k = 1; k <= nMore; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            nCode = (nCode << 6) | (p[i + k] & 0x3F);
        }
        // Refuses code points written with more bytes than they need (C0 80 decodes to 0, below
        // 0x80), values above 0x10FFFF and the surrogates.
        if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
            return i;
        i += nMore + 1;
    }
    return std::string_view::npos;
}

// Accepts two or three lower-case letters, alone or followed by '-' or '_' and 2 to 8 ASCII
// letters or digits. "de" and "pt-BR" pass; "english" fails on its seven leading letters, and
// "zh-Hant-TW" on its second '-'.
bool IsValidLanguage(std::string_view aLang) {
    auto IsLower = [](char c) {
        return c >= 'a' && c <= 'z';
    };
    auto IsAlnum = [&](char c) {
        return IsLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    size_t i = 0;
    while (i < aLang.size() && IsLower(aLang[i]))
        ++i;
    if (i < 2 || i > 3)
        return false;
    if (i == aLang.size())
        return true;
    if (aLang[i] != '-' && aLang[i] != '_')
        return false;
    const size_t nRest = aLang.size() - i - 1;
    if (nRest < 2 || nRest > 8)
        return false;
    for (size_t k = i + 1; k < aLang.size(); ++k)
        if (!IsAlnum(aLang[k]))
            return false;
    return true;
}

// Returns the accepted entries in the order of their lines. pRefusedIds may be null; otherwise it
// gains the ids of bitmap lines that were refused after their id had been read.
std::vector<IndexEntry> ParseIndex(std::string_view aText, const std::string& rFile,
                                   std::vector<std::string>& rErrors, std::set<uint16_t>* pRefusedIds) {
    std::vector<IndexEntry> aEntries;
    // Bitmaps use element 0 and sounds element 1, so a bitmap and a sound may share an id.
    std::map<uint16_t, int32_t> aFirstLine[2]; // by kind
    ForEachLine(aText, [&](std::string_view aLine, int32_t nLine) {
        if (IsIgnoredLine(aLine))
            return;
        // Checked before any field is quoted in a message. The column counts bytes from 1, not
        // characters.
        if (size_t nBad = FindInvalidUtf8(aLine); nBad != std::string_view::npos) {
            rErrors.push_back(
                FormatError(rFile, nLine, "invalid UTF-8 at column " + std::to_string(nBad + 1)));
            return;
        }
        std::vector<std::string_view> aFields;
        std::string_view aRest = Trim(aLine);
        while (!aRest.empty()) {
            size_t nEnd = 0;
            while (nEnd < aRest.size() && !IsBlank(aRest[nEnd]))
                ++nEnd;
            aFields.push_back(aRest.substr(0, nEnd));
            aRest = Trim(aRest.substr(nEnd));
        }
        IndexEntry aEntry;
        // aFields[0] exists, because IsIgnoredLine has already turned away lines with nothing but
        // blanks.
        if (aFields[0] == "sound") {
            aEntry.eKind = EntryKind::Sound;
        } else if (aFields[0] != "bitmap") {
            rErrors.push_back(FormatError(rFile, nLine,
                                          "unknown entry \"" + std::string(aFields[0]) +
                                              "\"; expected \"bitmap ID FILE\" or \"sound ID FILE\""));
            return;
        }
        const std::string aForm = std::string(aFields[0]) + " ID FILE";
        std::string aWhy;
        // The id is read before the number of fields is judged, so that a refusal for too many or
        // too few fields can still name it.
        const bool bId = aFields.size() >= 2 && ParseId(aFields[1], aEntry.nId, aWhy);
        auto Refuse = [&](const std::string& rMessage) {
            rErrors.push_back(FormatError(rFile, nLine, rMessage, bId ? aEntry.nId : -1));
            if (bId && pRefusedIds && aEntry.eKind == EntryKind::Bitmap)
                pRefusedIds->insert(aEntry.nId);
        };
        if (aFields.size() != 3) {
            Refuse("expected \"" + aForm + "\", got " + std::to_string(aFields.size()) + " fields");
            return;
        }
        // aWhy is set here: with three fields present, bId can be false only because ParseId
        // failed.
        if (!bId) {
            Refuse(aWhy);
            return;
        }
        if (!IsSafeRelativePath(aFields[2], "the pack folder", aWhy)) {
            Refuse("file name \"" + PrintableText(aFields[2]) + "\" " + aWhy);
            return;
        }
        // Ids are claimed only after the other checks, so a refused line does not make a later
        // good line with its id a duplicate.
        auto [it, bNew] = aFirstLine[aEntry.eKind == EntryKind::Sound].emplace(aEntry.nId, nLine);
        if (!bNew) {
            // Does not go through Refuse: the first entry stays valid, so its id must not land in
            // pRefusedIds.
            rErrors.push_back(FormatError(
                rFile, nLine, "duplicate id, first given at line " + std::to_string(it->second), aEntry.nId));
            return;
        }
        aEntry.aFile = std::string(aFields[2]);
        aEntry.nLine = nLine;
        aEntries.push_back(std::move(aEntry));
    });
    return aEntries;
}

// Decodes the text between the quotes, without the quotes themselves. On failure rWhy is set and
// rOut holds whatever was decoded before the fault.
bool UnescapeText(std::string_view aInside, std::string& rOut, std::string& rWhy) {
    rOut.clear();
    for (size_t i = 0; i < aInside.size(); ++i) {
        const char c = aInside[i];
        if (c == '\\') {
            if (i + 1 == aInside.size()) {
                rWhy = "backslash at the end of the text; write \\\\ for a backslash";
                return false;
            }
            const char e = aInside[++i];
            if (e == '"' || e == '\\') {
                rOut += e;
            } else if (e == 'n') {
                rOut += '\n';
            } else {
                // A control character after the backslash is shown as hex, so that it cannot break
                // up the message.
                rWhy = std::string("unknown escape \\") +
                       (IsControl(static_cast<unsigned char>(e)) ? HexByte(static_cast<unsigned char>(e))
                                                                 : std::string(1, e)) +
                       "; the escapes are \\\" \\\\ \\n";
                return false;
            }
        } else if (c == '"') {
            rWhy = "quote inside the text; write \\\" for a quote";
            return false;
        } else if (IsControl(static_cast<unsigned char>(c))) {
            rWhy = "control character " + HexByte(static_cast<unsigned char>(c)) +
                   " in the text; write \\n for a line break";
            return false;
        } else {
            rOut += c;
        }
    }
    return true;
}

std::map<uint16_t, std::string> ParseStrings(std::string_view aText, const std::string& rFile,
                                             std::vector<std::string>& rErrors,
                                             std::set<uint16_t>* pRefusedIds) {
    // Removed before the lines are split; otherwise the first id would not begin with a digit and
    // ParseId would refuse it.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (aText.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        aText.remove_prefix(kByteOrderMark.size());
    std::map<uint16_t, std::string> aTexts;
    std::map<uint16_t, int32_t> aFirstLine;
    ForEachLine(aText, [&](std::string_view aLine, int32_t nLine) {
        if (IsIgnoredLine(aLine))
            return;
        const size_t nBlank = aLine.find_first_of(" \t");
        uint16_t nId = 0;
        std::string aWhy;
        // The id must start the line: an indented line gives an empty field and "missing id". It
        // is read before the UTF-8 check so that a refusal can name it.
        const bool bId = ParseId(aLine.substr(0, nBlank), nId, aWhy);
        auto Refuse = [&](const std::string& rMessage) {
            rErrors.push_back(FormatError(rFile, nLine, rMessage, bId ? nId : -1));
            if (bId && pRefusedIds)
                pRefusedIds->insert(nId);
        };
        if (size_t nBad = FindInvalidUtf8(aLine); nBad != std::string_view::npos) {
            Refuse("invalid UTF-8 at column " + std::to_string(nBad + 1));
            return;
        }
        if (!bId) {
            Refuse(aWhy + "; expected ID \"TEXT\"");
            return;
        }
        // A tab after the id, or no blank at all, leaves aQuoted empty and so ends in the same
        // message as a missing quote.
        std::string_view aQuoted = nBlank == std::string_view::npos || aLine[nBlank] != ' '
                                       ? std::string_view()
                                       : aLine.substr(nBlank + 1);
        if (aQuoted.empty() || aQuoted.front() != '"') {
            Refuse("expected one blank and a quoted text after the id");
            return;
        }
        // The text ends at the first quote that no backslash escapes.
        size_t nClose = std::string_view::npos;
        for (size_t i = 1; i < aQuoted.size(); ++i) {
            if (aQuoted[i] == '\\') {
                // Steps over the escaped character, so in "a\"b" the quote at index 3 is passed
                // and nClose becomes 5.
                ++i;
            } else if (aQuoted[i] == '"') {
                nClose = i;
                break;
            }
        }
        if (nClose == std::string_view::npos) {
            Refuse("text has no closing quote");
            return;
        }
        if (!Trim(aQuoted.substr(nClose + 1)).empty()) {
            Refuse("unexpected characters after the closing quote");
            return;
        }
        std::string aValue;
        if (!UnescapeText(aQuoted.substr(1, nClose - 1), aValue, aWhy)) {
            Refuse(aWhy);
            return;
        }
        // Reached only by lines that passed every check, so the line named in a duplicate message
        // is one whose text was kept.
        auto [it, bNew] = aFirstLine.emplace(nId, nLine);
        if (!bNew) {
            rErrors.push_back(FormatError(
                rFile, nLine, "duplicate id, first given at line " + std::to_string(it->second), nId));
            return;
        }
        aTexts.emplace(nId, std::move(aValue));
    });
    return aTexts;
}

} // namespace respack
