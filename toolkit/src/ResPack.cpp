// Opening a resource pack folder: the index, the strings file of one language, every picture and every
// sound, all checked before anything is handed out.
#include "toolkit/ResPack.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "ResPackFile.h"
#include "ResPackLex.h"
#include "media/PngCodec.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/Language.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPackParser.h"
#include "toolkit/WavFile.h"

namespace {

using respack::file::ByteBudget;
using respack::file::PackFolder;
using respack::file::ReadPackFile;
using respack::file::Resolve;

std::string JoinLanguages(const std::vector<std::string>& rLangs) {
    if (rLangs.empty())
        return "none";
    std::string a;
    for (const std::string& r : rLangs)
        a += (a.empty() ? "" : ", ") + r;
    return a;
}

// Puts the lines "FILE:LINE: ..." from nFirst on in the order of their line numbers; lines without a
// number keep their order after them.
void SortByLine(std::vector<std::string>& rErrors, size_t nFirst, const std::string& rFile) {
    // Reads the number after "FILE:", so "pack.txt:12: ..." gives 12. In "pack.txt: ..." strtol
    // finds no digits and returns 0, which becomes LONG_MAX so that the line sorts last.
    auto LineOf = [&](const std::string& r) {
        long nLine = 0;
        if (r.compare(0, rFile.size() + 1, rFile + ":") == 0)
            nLine = std::strtol(r.c_str() + rFile.size() + 1, nullptr, 10);
        return nLine > 0 ? nLine : LONG_MAX;
    };
    std::stable_sort(rErrors.begin() + long(nFirst), rErrors.end(),
                     [&](const std::string& a, const std::string& b) { return LineOf(a) < LineOf(b); });
}

// Reads, checks and decodes the sound of one "sound ID FILE" entry; a problem is one line naming the
// index line and the id.
void LoadSound(const PackFolder& rPack, const std::string& rIndexShown, const respack::IndexEntry& rEntry,
               ByteBudget& rBudget, ResMgr& rMgr, std::vector<std::string>& rErrors) {
    std::string aBytes;
    std::string aWhy;
    Sound aSound;
    if (!ReadPackFile(rPack, rEntry.aFile, respack::MAX_WAV_FILE_BYTES, aBytes, aWhy, &rBudget) ||
        !respack::DecodeWav(aBytes, aSound, aWhy)) {
        rErrors.push_back(
            respack::FormatError(rIndexShown, rEntry.nLine, rEntry.aFile + " " + aWhy, rEntry.nId));
        return;
    }
    rMgr.AddSound(rEntry.nId, std::move(aSound));
}

// The index entry of each bitmap id that language rLang shows: its picture for rLang, else for rLang's
// base language, else its default picture.
std::map<uint16_t, const respack::IndexEntry*> ChoosePictures(
    const std::vector<respack::IndexEntry>& rEntries, const std::string& rLang) {
    const std::string aBase = BaseLanguage(rLang);
    std::map<uint16_t, std::pair<int, const respack::IndexEntry*>> aBest; // rank: 2 exact, 1 base, 0 default
    for (const respack::IndexEntry& rEntry : rEntries) {
        if (rEntry.eKind != respack::EntryKind::Bitmap)
            continue;
        // Stays -1 for a picture of some other language, which is then passed over. The exact test
        // comes before the base test, so a language equal to its own base still ranks 2.
        int nRank = -1;
        if (rEntry.aLang.empty())
            nRank = 0;
        else if (rEntry.aLang == rLang)
            nRank = 2;
        else if (rEntry.aLang == aBase)
            nRank = 1;
        auto it = aBest.find(rEntry.nId);
        // A strictly higher rank is needed to replace an entry. For pt_BR with base pt, a default
        // (0) gives way to a pt picture (1), and that to a pt_BR one (2), in whatever order they
        // are listed.
        if (nRank >= 0 && (it == aBest.end() || nRank > it->second.first))
            aBest[rEntry.nId] = {nRank, &rEntry};
    }
    std::map<uint16_t, const respack::IndexEntry*> aChosen;
    for (const auto& [nId, rBest] : aBest)
        aChosen[nId] = rBest.second;
    return aChosen;
}

// Loads the sounds of the index as well as its bitmaps. It goes on after a bad entry so that one
// run reports many problems; rMgr may be left partly filled once rErrors has grown.
void LoadBitmaps(const PackFolder& rPack, const std::string& rLang, const ResRequirements& rRequired,
                 const respack::PackBudget& rBudget, ResMgr& rMgr, std::vector<std::string>& rErrors,
                 std::vector<std::string>* pWarnings) {
    const size_t nFirstError = rErrors.size();
    const std::string aIndexShown = rPack.Shown(respack::INDEX_FILE);
    std::string aText;
    std::string aWhy;
    if (!ReadPackFile(rPack, respack::INDEX_FILE, respack::MAX_TEXT_FILE_BYTES, aText, aWhy)) {
        rErrors.push_back(respack::FormatError(aIndexShown, 0, "the pack index " + aWhy));
        return;
    }
    // An index that reads as one line says so once, not as every id missing.
    if (respack::lex::RefuseBareCarriageReturns(aText, aIndexShown, rErrors))
        return;
    // Collects the ids whose bitmap lines the parser refused, so that the check for required ids
    // below does not call them missing as well.
    std::set<uint16_t> aReported;
    const std::vector<respack::BitmapEntry> aEntries =
        respack::ParseIndex(aText, aIndexShown, rErrors, &aReported);
    if (pWarnings) {
        const std::set<uint16_t> aUsed(rRequired.aBitmapIds.begin(), rRequired.aBitmapIds.end());
        const std::set<uint16_t> aPlayed(rRequired.aSoundIds.begin(), rRequired.aSoundIds.end());
        for (const respack::IndexEntry& rEntry : aEntries) {
            const bool bSound = rEntry.eKind == respack::EntryKind::Sound;
            if (!(bSound ? aPlayed : aUsed).count(rEntry.nId))
                pWarnings->push_back(
                    respack::FormatError(aIndexShown, rEntry.nLine,
                                         bSound ? "warning: the game does not play this sound id"
                                                : "warning: the game does not use this bitmap id",
                                         rEntry.nId));
        }
    }
    // Every picture is checked, whatever the language; the game keeps the ones of its language.
    const std::vector<std::string> aLangs = respack::ListLanguages(rPack.aReal);
    // An index may name a language only if the pack has its strings file. The entry is not dropped
    // here, so its picture is still checked below.
    for (const respack::IndexEntry& rEntry : aEntries)
        if (!rEntry.aLang.empty() && std::find(aLangs.begin(), aLangs.end(), rEntry.aLang) == aLangs.end())
            rErrors.push_back(respack::FormatError(aIndexShown, rEntry.nLine,
                                                   "unknown language \"" + rEntry.aLang +
                                                       "\": the pack has no strings." + rEntry.aLang +
                                                       ".txt (it has " + JoinLanguages(aLangs) + ")",
                                                   rEntry.nId));
    // Holds pointers into aEntries, which must therefore stay unchanged until the loading loop is
    // done.
    const std::map<uint16_t, const respack::IndexEntry*> aChosen = ChoosePictures(aEntries, rLang);
    // Pictures and sounds have a budget each, so running out of one does not stop the other from
    // being checked.
    ByteBudget aBytesLeft{rBudget.nPngBytes, rBudget.nPngBytes, "PNG"};
    ByteBudget aWavBytesLeft{rBudget.nWavBytes, rBudget.nWavBytes, "WAV"};
    // Counted apart from the file bytes, because a small compressed PNG can unpack to a very large
    // picture.
    uint64_t nPixelsLeft = rBudget.nPixels;
    for (const respack::IndexEntry& rEntry : aEntries) {
        if (rEntry.eKind == respack::EntryKind::Sound) {
            try {
                // Once a sound has overrun the budget, its error already refuses the pack, so
                // later sounds are skipped without an error of their own.
                if (!aWavBytesLeft.bSpent)
                    LoadSound(rPack, aIndexShown, rEntry, aWavBytesLeft, rMgr, rErrors);
            } catch (const std::bad_alloc&) {
                rErrors.push_back(respack::FormatError(aIndexShown, rEntry.nLine,
                                                       rEntry.aFile + " cannot be loaded: out of memory",
                                                       rEntry.nId));
            }
            continue;
        }
        if (aBytesLeft.bSpent)
            continue;
        auto Report = [&](const std::string& rWhat) {
            rErrors.push_back(
                respack::FormatError(aIndexShown, rEntry.nLine, rEntry.aFile + " " + rWhat, rEntry.nId));
        };
        // Memory running out while one picture is read or unpacked is that picture's problem: it is
        // named, and what it had taken is given back before the next one.
        try {
            std::string aBytes;
            if (!ReadPackFile(rPack, rEntry.aFile, respack::MAX_PNG_FILE_BYTES, aBytes, aWhy, &aBytesLeft)) {
                Report(aWhy);
                // Past the budget the pack is refused anyway; the remaining pictures are not read.
                continue;
            }
            png::Header aHeader;
            // The header is checked first so that the limits on sides and pixels apply before the
            // picture is unpacked.
            if (!png::Inspect(aBytes, aHeader, aWhy)) {
                Report(aWhy);
                continue;
            }
            if (aHeader.nWidth > respack::MAX_BITMAP_SIDE || aHeader.nHeight > respack::MAX_BITMAP_SIDE) {
                Report("is " + std::to_string(aHeader.nWidth) + " x " + std::to_string(aHeader.nHeight) +
                       " pixels; at most " + std::to_string(respack::MAX_BITMAP_SIDE) + " x " +
                       std::to_string(respack::MAX_BITMAP_SIDE) + " are allowed");
                continue;
            }
            const uint64_t nPixels = uint64_t(aHeader.nWidth) * uint64_t(aHeader.nHeight);
            if (nPixels > nPixelsLeft) {
                Report("would take the pack's pictures past " + std::to_string(rBudget.nPixels) +
                       " pixels in all");
                // Borrows the byte budget's flag so that the test at the top of the loop skips the
                // remaining pictures. With 1000 pixels left, a 40 x 30 picture (1200) ends the
                // loading of pictures here.
                aBytesLeft.bSpent = true;
                continue;
            }
            // Cannot wrap below zero, since the test above let through only nPixels up to
            // nPixelsLeft. Pictures of every language are charged, including those that are not
            // kept.
            nPixelsLeft -= nPixels;
            Bitmap aBitmap;
            if (!png::DecodeMemory(aBytes.data(), aBytes.size(), aBitmap, aWhy, respack::MAX_BITMAP_SIDE)) {
                Report("cannot be decoded: " + aWhy);
                continue;
            }
            // Compares addresses, so only the very entry chosen for the id is stored and the other
            // pictures are dropped after decoding. at() finds each id because ParseIndex keeps a
            // language picture only where the id also has a default, which ranks 0 at least.
            if (aChosen.at(rEntry.nId) == &rEntry)
                rMgr.AddBitmap(rEntry.nId, std::move(aBitmap));
        } catch (const std::bad_alloc&) {
            Report("cannot be loaded: out of memory");
        }
    }
    // A listed id counts as present even if its picture failed to load, since that failure has its
    // own error. From here on aReported holds listed and refused ids together.
    for (const respack::IndexEntry& rEntry : aEntries)
        if (rEntry.eKind == respack::EntryKind::Bitmap)
            aReported.insert(rEntry.nId);
    for (uint16_t nId : rRequired.aBitmapIds)
        if (!aReported.count(nId))
            rErrors.push_back(respack::FormatError(aIndexShown, 0, "no bitmap for a required id", nId));
    // Parser, language and picture errors were gathered in separate passes; sorting brings them
    // into the order of the index, with the missing ids, which have no line, at the end.
    SortByLine(rErrors, nFirstError, aIndexShown);
}

// Counts the code points of well-formed UTF-8 and its lines.
void CountText(std::string_view aText, size_t& rChars, size_t& rLines) {
    rChars = 0;
    // Lines are line feeds plus one, so an empty text has one line and "a\nb" has two.
    rLines = 1;
    for (char c : aText) {
        // Counts each byte that is not a continuation byte (10xxxxxx): for the bytes C3 A9, C3
        // adds one and A9 none. A line feed counts as a character too.
        rChars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        rLines += c == '\n';
    }
}

// Checks the language, parses its file, tests required ids and text limits, and moves the texts
// into rMgr last, because the checks still read them. The move happens even when the checks added
// errors, so the caller must look at rErrors before using rMgr.
void LoadStrings(const PackFolder& rPack, const std::string& rLang, const ResRequirements& rRequired,
                 ResMgr& rMgr, std::vector<std::string>& rErrors, std::vector<std::string>* pWarnings) {
    const std::vector<std::string> aLangs = respack::ListLanguages(rPack.aReal);
    // The language name becomes part of a file name below, so it must pass the syntax check and be
    // one of the languages found in the folder.
    if (!respack::IsValidLanguage(rLang) || std::find(aLangs.begin(), aLangs.end(), rLang) == aLangs.end()) {
        rErrors.push_back(respack::FormatError(
            rPack.Shown(""), 0,
            "unknown language \"" + rLang + "\"; this pack has " + JoinLanguages(aLangs)));
        return;
    }
    const std::string aRelative = "strings." + rLang + ".txt";
    const std::string aShown = rPack.Shown(aRelative);
    std::string aText;
    std::string aWhy;
    if (!ReadPackFile(rPack, aRelative, respack::MAX_TEXT_FILE_BYTES, aText, aWhy)) {
        rErrors.push_back(respack::FormatError(aShown, 0, "the strings file " + aWhy));
        return;
    }
    if (respack::lex::RefuseBareCarriageReturns(aText, aShown, rErrors))
        return;
    std::set<uint16_t> aReported;
    std::map<uint16_t, int32_t> aLines;
    std::map<uint16_t, std::string> aTexts =
        respack::ParseStrings(aText, aShown, rErrors, &aReported, &aLines);
    for (uint16_t nId : rRequired.aStringIds)
        if (!aTexts.count(nId) && !aReported.count(nId))
            rErrors.push_back(respack::FormatError(aShown, 0, "no text for a required id", nId));
    // A text longer than its place can show is refused; the errors go in file order with the others.
    const size_t nFirstLimitError = rErrors.size();
    for (const TextLimit& rLimit : rRequired.aTextLimits) {
        // The map is ordered by id, so this visits just the texts from nFirstId to nLastId, both
        // included, and passes over ids without a text.
        for (auto it = aTexts.lower_bound(rLimit.nFirstId); it != aTexts.end() && it->first <= rLimit.nLastId;
             ++it) {
            size_t nChars = 0, nTextLines = 0;
            CountText(it->second, nChars, nTextLines);
            std::string aWhy;
            if (nChars > rLimit.nMaxChars)
                aWhy = "text too long for " + rLimit.aPlace + ": " + std::to_string(nChars) +
                       " characters, at most " + std::to_string(rLimit.nMaxChars);
            else if (nTextLines > rLimit.nMaxLines)
                aWhy = "text has too many lines for " + rLimit.aPlace + ": " + std::to_string(nTextLines) +
                       ", at most " + std::to_string(rLimit.nMaxLines);
            if (!aWhy.empty())
                rErrors.push_back(respack::FormatError(aShown, aLines[it->first], aWhy, it->first));
        }
    }
    // The limit errors were found place by place and in id order; only those are sorted, and
    // errors before nFirstLimitError keep their places.
    SortByLine(rErrors, nFirstLimitError, aShown);
    if (pWarnings) {
        const std::set<uint16_t> aUsed(rRequired.aStringIds.begin(), rRequired.aStringIds.end());
        for (const auto& [nId, rUnused] : aTexts)
            if (!aUsed.count(nId))
                pWarnings->push_back(respack::FormatError(
                    aShown, aLines[nId], "warning: the game does not use this text id", nId));
    }
    for (auto& [nId, rText] : aTexts)
        rMgr.AddString(nId, std::move(rText));
}

} // namespace

namespace respack {

std::vector<std::string> ListLanguages(const std::string& rDir) {
    std::vector<std::string> aLangs;
    DIR* pDir = ::opendir(rDir.c_str());
    // A folder that cannot be opened gives the same empty list as one without strings files;
    // OpenPack tests for the first case beforehand.
    if (!pDir)
        return aLangs;
    static constexpr std::string_view kPrefix = "strings.";
    static constexpr std::string_view kSuffix = ".txt";
    while (const dirent* pEntry = ::readdir(pDir)) {
        std::string_view aName = pEntry->d_name;
        // The name must be longer than both parts together (12 characters). That refuses
        // "strings..txt" and also "strings.txt", where prefix and suffix would share the dot.
        if (aName.size() <= kPrefix.size() + kSuffix.size() || !aName.starts_with(kPrefix) ||
            !aName.ends_with(kSuffix))
            continue;
        aName.remove_prefix(kPrefix.size());
        aName.remove_suffix(kSuffix.size());
        if (IsValidLanguage(aName))
            aLangs.emplace_back(aName);
    }
    ::closedir(pDir);
    // readdir gives names in no set order; sorting keeps the list in the messages the same from
    // run to run.
    std::sort(aLangs.begin(), aLangs.end());
    return aLangs;
}

} // namespace respack

std::unique_ptr<ResMgr> ResMgr::OpenPack(const std::string& rDir, const std::string& rLang,
                                         const ResRequirements& rRequired, std::vector<std::string>& rErrors,
                                         std::vector<std::string>* pWarnings) {
    return respack::OpenPack(rDir, rLang, rRequired, rErrors, respack::PackBudget(), pWarnings);
}

// All or nothing: returns a manager only if no error was found, and otherwise null with the
// reasons in rErrors. Warnings do not cause a refusal.
std::unique_ptr<ResMgr> respack::OpenPack(const std::string& rDir, const std::string& rLang,
                                          const ResRequirements& rRequired, std::vector<std::string>& rErrors,
                                          const PackBudget& rBudget, std::vector<std::string>* pWarnings) {
    // The result is decided by whether rErrors is empty at the end, so messages left from an
    // earlier call would refuse a good pack.
    rErrors.clear();
    if (pWarnings)
        pWarnings->clear();
    PackFolder aPack;
    // An empty path means the current folder. PackFolder::Shown also looks at the last character
    // of aShown, so it must not be empty.
    aPack.aShown = rDir.empty() ? "." : rDir;
    int nErr = 0;
    aPack.aReal = Resolve(aPack.aShown, nErr);
    struct stat aStat {};
    if (aPack.aReal.empty() || ::stat(aPack.aReal.c_str(), &aStat) != 0 || !S_ISDIR(aStat.st_mode)) {
        const std::string aWhy = aPack.aReal.empty() ? std::strerror(nErr) : "not a folder";
        rErrors.push_back(respack::FormatError(aPack.aShown, 0, "cannot open the pack folder: " + aWhy));
        return nullptr;
    }
    // A folder that can be entered but not read: its files open, but its languages cannot be known.
    if (DIR* pDir = ::opendir(aPack.aReal.c_str()))
        ::closedir(pDir);
    else {
        rErrors.push_back(respack::FormatError(
            aPack.aShown, 0, std::string("cannot list the pack folder: ") + std::strerror(errno)));
        return nullptr;
    }
    auto pMgr = std::make_unique<ResMgr>();
    // Both loaders run even if the first reports errors, so the caller sees the problems of the
    // index and of the strings together.
    LoadBitmaps(aPack, rLang, rRequired, rBudget, *pMgr, rErrors, pWarnings);
    LoadStrings(aPack, rLang, rRequired, *pMgr, rErrors, pWarnings);
    if (!rErrors.empty())
        return nullptr;
    return pMgr;
}
