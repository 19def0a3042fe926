// The strings parser: strings.LANG.txt, and the unescaping of its quoted texts.
#include <algorithm>

#include "ResPackLex.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/ResPackParser.h"

namespace respack {

using namespace lex;

// Works on the text between the quotes: a\"b becomes a"b, and \n becomes a line feed. rOut is
// cleared first and may hold a partial text when false is returned.
bool UnescapeText(std::string_view aInside, std::string& rOut, std::string& rWhy) {
    rOut.clear();
    for (size_t i = 0; i < aInside.size(); ++i) {
        const char c = aInside[i];
        if (c == '\\') {
            // Tested before ++i, which would otherwise step past the end. ParseStrings does not
            // run into this, since its search for the closing quote skips the same pairs; it
            // guards direct callers.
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
            // Raw tabs are refused here too, as they lie below 0x20, while UTF-8 bytes from 0x80
            // up pass through unchanged.
            rWhy = "control character " + HexByte(static_cast<unsigned char>(c)) +
                   " in the text; write \\n for a line break";
            return false;
        } else {
            rOut += c;
        }
    }
    return true;
}

// Gives the text of each accepted id, with refusals appended to rErrors. pRefusedIds and pLines
// may be null. The ids in pLines are the same as those in the result, each with the line that
// defined it.
std::map<uint16_t, std::string> ParseStrings(std::string_view aText, const std::string& rFile,
                                             std::vector<std::string>& rErrors,
                                             std::set<uint16_t>* pRefusedIds,
                                             std::map<uint16_t, int32_t>* pLines) {
    // The mark has to go first, because an id is expected at the very start of the first line.
    SkipByteOrderMark(aText);
    std::map<uint16_t, std::string> aTexts;
    // Gives up on the whole text, since line numbers and line ends would mean nothing. pLines is
    // left as the caller passed it.
    if (RefuseBareCarriageReturns(aText, rFile, rErrors))
        return aTexts;
    std::map<uint16_t, int32_t> aFirstLine;
    ForEachLine(aText, [&](std::string_view aLine, int32_t nLine) {
        if (IsIgnoredLine(aLine))
            return;
        const size_t nBlank = aLine.find_first_of(" \t");
        uint16_t nId = 0;
        std::string aWhy;
        // With no blank in the line nBlank is npos and the whole line is tried as the id. A
        // leading blank makes the field empty, which is refused as a missing id.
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
        // Exactly one space may stand between id and quote; a second one becomes the front of
        // aQuoted and fails the next test.
        std::string_view aQuoted = nBlank == std::string_view::npos || aLine[nBlank] != ' '
                                       ? std::string_view()
                                       : aLine.substr(nBlank + 1);
        if (aQuoted.empty() || aQuoted.front() != '"') {
            Refuse("expected one blank and a quoted text after the id");
            return;
        }
        // The text ends at the first quote that no backslash escapes.
        size_t nClose = std::string_view::npos;
        // Starts after the opening quote. For "a\"b" the loop skips index 3 and stops at 5, so
        // four characters go to UnescapeText.
        for (size_t i = 1; i < aQuoted.size(); ++i) {
            if (aQuoted[i] == '\\') {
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
        // A duplicate keeps the first text and is not added to pRefusedIds, because its id still
        // has a valid text.
        auto [it, bNew] = aFirstLine.emplace(nId, nLine);
        if (!bNew) {
            rErrors.push_back(FormatError(
                rFile, nLine, "duplicate id, first given at line " + std::to_string(it->second), nId));
            return;
        }
        aTexts.emplace(nId, std::move(aValue));
    });
    // Moved out only now, as the duplicate check needs the map until the last line is done.
    if (pLines)
        *pLines = std::move(aFirstLine);
    return aTexts;
}

} // namespace respack
