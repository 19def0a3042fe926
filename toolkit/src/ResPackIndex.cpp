// The index parser: pack.txt.
#include <algorithm>

#include "ResPackLex.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/ResPackParser.h"

namespace respack {

using namespace lex;

std::vector<IndexEntry> ParseIndex(std::string_view aText, const std::string& rFile,
                                   std::vector<std::string>& rErrors, std::set<uint16_t>* pRefusedIds) {
    std::vector<IndexEntry> aEntries;
    SkipByteOrderMark(aText);
    if (RefuseBareCarriageReturns(aText, rFile, rErrors))
        return aEntries;
    std::map<uint16_t, int32_t> aFirstLine[2]; // by kind
    ForEachLine(aText, [&](std::string_view aLine, int32_t nLine) {
        if (IsIgnoredLine(aLine))
            return;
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
        if (!bId) {
            Refuse(aWhy);
            return;
        }
        if (!IsSafeRelativePath(aFields[2], "the pack folder", aWhy)) {
            Refuse("file name \"" + PrintableText(aFields[2]) + "\" " + aWhy);
            return;
        }
        auto [it, bNew] = aFirstLine[aEntry.eKind == EntryKind::Sound].emplace(aEntry.nId, nLine);
        if (!bNew) {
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

} // namespace respack
