// The index parser: pack.txt.
#include <algorithm>

#include "ResPackLex.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/ResPackParser.h"

namespace respack {

using namespace lex;

// ReadChain appends the name to a folder path, so it must stay a single path component: the slash
// is not among the allowed characters, and the ban on a leading dot rules out "." and "..".
bool IsValidPackName(std::string_view aName, std::string& rWhy) {
    if (aName.empty() || aName.size() > MAX_PACK_NAME_BYTES) {
        rWhy = "must be 1 to " + std::to_string(MAX_PACK_NAME_BYTES) + " bytes long";
        return false;
    }
    for (char c : aName) {
        // Plain range tests keep the answer independent of the locale and refuse every byte
        // outside ASCII.
        const bool bAscii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!bAscii && c != '-' && c != '_' && c != '.') {
            rWhy = "is not a pack name (letters, digits, '-', '_' and '.' only; no paths)";
            return false;
        }
    }
    if (aName[0] == '.') {
        rWhy = "must not start with '.'";
        return false;
    }
    return true;
}

// A bad line is reported and dropped while the rest are still parsed, so one call can report many
// errors and still return the good entries.
std::vector<IndexEntry> ParseIndex(std::string_view aText, const std::string& rFile,
                                   std::vector<std::string>& rErrors, std::set<uint16_t>* pRefusedIds,
                                   IndexBase* pBase) {
    std::vector<IndexEntry> aEntries;
    IndexBase aBase;
    SkipByteOrderMark(aText);
    // Leaves before pBase is written, so the caller's value stays as it was.
    if (RefuseBareCarriageReturns(aText, rFile, rErrors))
        return aEntries;
    // Slot 0 is for bitmaps and slot 1 for sounds, so a bitmap and a sound may share an id. A
    // default picture is filed under the empty language.
    std::map<std::pair<uint16_t, std::string>, int32_t> aFirstLine[2]; // by kind, then id and language
    ForEachLine(aText, [&](std::string_view aLine, int32_t nLine) {
        // The code below reads aFields[0], so a line without any field must not get past this
        // test.
        if (IsIgnoredLine(aLine))
            return;
        // The column is the byte offset plus one, so characters of several bytes count more than
        // once.
        if (size_t nBad = FindInvalidUtf8(aLine); nBad != std::string_view::npos) {
            rErrors.push_back(
                FormatError(rFile, nLine, "invalid UTF-8 at column " + std::to_string(nBad + 1)));
            return;
        }
        std::vector<std::string_view> aFields;
        std::string_view aRest = Trim(aLine);
        // Trimming after each field makes a run of blanks count as one separator. The fields are
        // views into aText and are copied only when an entry or base is kept.
        while (!aRest.empty()) {
            size_t nEnd = 0;
            while (nEnd < aRest.size() && !IsBlank(aRest[nEnd]))
                ++nEnd;
            aFields.push_back(aRest.substr(0, nEnd));
            aRest = Trim(aRest.substr(nEnd));
        }
        if (aFields[0] == "base") {
            std::string aWhy;
            // Set before the checks; only the last branch, which replaces the whole struct, clears
            // it. A second base line after a good one therefore keeps the first name and line but
            // leaves this set, and ReadChain follows neither.
            aBase.bRefused = true;
            if (aFields.size() != 2)
                rErrors.push_back(
                    FormatError(rFile, nLine,
                                "expected \"base NAME\", got " + std::to_string(aFields.size()) + " fields"));
            else if (aBase.nLine)
                rErrors.push_back(FormatError(
                    rFile, nLine,
                    "a second base pack; the first is given at line " + std::to_string(aBase.nLine)));
            else if (!IsValidPackName(aFields[1], aWhy))
                rErrors.push_back(
                    FormatError(rFile, nLine, "base pack \"" + PrintableText(aFields[1]) + "\" " + aWhy));
            else
                aBase = IndexBase{std::string(aFields[1]), nLine, false};
            return;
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
        // Parsed before the field count is checked, so that a line such as "bitmap 12" is still
        // reported with its id 12. The size test guards aFields[1].
        const bool bId = aFields.size() >= 2 && ParseId(aFields[1], aEntry.nId, aWhy);
        auto Refuse = [&](const std::string& rMessage) {
            rErrors.push_back(FormatError(rFile, nLine, rMessage, bId ? aEntry.nId : -1));
            // Only bitmap lines with a readable id are recorded; a refused sound leaves no trace
            // here.
            if (bId && pRefusedIds && aEntry.eKind == EntryKind::Bitmap)
                pRefusedIds->insert(aEntry.nId);
        };
        const bool bBitmap = aEntry.eKind == EntryKind::Bitmap;
        // The optional fourth field is a language and belongs to bitmaps alone: "sound 7 a.wav de"
        // is refused for having 4 fields.
        if (aFields.size() != 3 && !(bBitmap && aFields.size() == 4)) {
            Refuse("expected \"" + aForm + "\", got " + std::to_string(aFields.size()) + " fields");
            return;
        }
        // Tested after the count, because aWhy is filled only when there was a second field to
        // parse.
        if (!bId) {
            Refuse(aWhy);
            return;
        }
        if (!IsSafeRelativePath(aFields[2], "the pack folder", aWhy)) {
            Refuse("file name \"" + PrintableText(aFields[2]) + "\" " + aWhy);
            return;
        }
        if (aFields.size() == 4) {
            if (!IsValidLanguage(aFields[3])) {
                Refuse("invalid language name \"" + PrintableText(aFields[3]) +
                       "\" (two or three lower-case letters, optionally a region: de, pt_BR)");
                return;
            }
            aEntry.aLang = std::string(aFields[3]);
        }
        // The comparison serves as the index, false being 0. Lines refused above never get here,
        // so a bad line does not block a later good one with the same id. emplace leaves an
        // existing record alone, so the first line wins.
        auto [it, bNew] = aFirstLine[aEntry.eKind == EntryKind::Sound].emplace(
            std::make_pair(aEntry.nId, aEntry.aLang), nLine);
        // The id is not added to pRefusedIds, since the first line's entry still stands for it.
        if (!bNew) {
            rErrors.push_back(FormatError(rFile, nLine,
                                          std::string("duplicate id") +
                                              (aEntry.aLang.empty() ? "" : " for language " + aEntry.aLang) +
                                              ", first given at line " + std::to_string(it->second),
                                          aEntry.nId));
            return;
        }
        aEntry.aFile = std::string(aFields[2]);
        aEntry.nLine = nLine;
        aEntries.push_back(std::move(aEntry));
    });
    // A picture given for a language stands in for a default picture, which must be there for every
    // other language.
    const auto& rBitmaps = aFirstLine[0];
    std::vector<IndexEntry> aKept;
    for (IndexEntry& rEntry : aEntries) {
        // Sounds and default pictures pass straight through; the lookup asks for the same id under
        // the empty language.
        if (rEntry.eKind == EntryKind::Bitmap && !rEntry.aLang.empty() &&
            !rBitmaps.count(std::make_pair(rEntry.nId, std::string()))) {
            rErrors.push_back(FormatError(rFile, rEntry.nLine,
                                          "picture for language " + rEntry.aLang +
                                              " without a default picture (a \"bitmap ID FILE\" line "
                                              "without a language)",
                                          rEntry.nId));
            if (pRefusedIds)
                pRefusedIds->insert(rEntry.nId);
            continue;
        }
        aKept.push_back(std::move(rEntry));
    }
    if (pBase)
        *pBase = std::move(aBase);
    return aKept;
}

} // namespace respack
