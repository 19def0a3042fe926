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

#include "ResPackChain.h"
#include "ResPackFile.h"
#include "ResPackLex.h"
#include "media/PngCodec.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/Language.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPackParser.h"
#include "toolkit/WavFile.h"

namespace {

using respack::chain::Layer;
using respack::file::ByteBudget;
using respack::file::PackFolder;
using respack::file::ReadPackFile;
using respack::file::Resolve;

// Builds the list shown in the unknown-language errors: {"de", "en"} gives "de, en", and an empty
// list gives "none" so that the message still reads as a sentence.
std::string JoinLanguages(const std::vector<std::string>& rLangs) {
    if (rLangs.empty())
        return "none";
    std::string a;
    for (const std::string& r : rLangs)
        a += (a.empty() ? "" : ", ") + r;
    return a;
}

// Puts the lines "FILE:LINE: ..." from nFirst on in the order of the files rFiles, then of their line
// numbers; lines of no file of rFiles, or without a number, keep their order after them.
void SortByLine(std::vector<std::string>& rErrors, size_t nFirst, const std::vector<std::string>& rFiles) {
    // The key is the file's place in rFiles, then the line number. With rFiles {"a/index",
    // "b/index"}, "b/index:3: ..." gets (1, 3) and sorts after "a/index:40: ..." with (0, 40). A
    // line of a known file without a positive number gets LONG_MAX, which puts it behind that
    // file's numbered lines but ahead of the next file's.
    auto KeyOf = [&](const std::string& r) {
        for (size_t i = 0; i < rFiles.size(); ++i) {
            const std::string& rFile = rFiles[i];
            // The colon is part of the comparison, so a file whose name merely begins with rFile
            // does not match.
            if (r.compare(0, rFile.size() + 1, rFile + ":") != 0)
                continue;
            const long nLine = std::strtol(r.c_str() + rFile.size() + 1, nullptr, 10);
            return std::make_pair(i, nLine > 0 ? nLine : LONG_MAX);
        }
        return std::make_pair(rFiles.size(), LONG_MAX);
    };
    // The sort has to be stable: entries with equal keys, such as two problems on one line of a
    // file, stay in the order they were found. Entries before nFirst are not touched.
    std::stable_sort(rErrors.begin() + long(nFirst), rErrors.end(),
                     [&](const std::string& a, const std::string& b) { return KeyOf(a) < KeyOf(b); });
}

// Reads and checks the sound of one "sound ID FILE" entry; a problem is one line naming the index line and
// the id.
void LoadSound(const respack::chain::Visible& rVisible, ByteBudget& rBudget, ResMgr& rMgr,
               std::vector<std::string>& rErrors) {
    const respack::IndexEntry& rEntry = *rVisible.pEntry;
    std::string aWhy;
    Sound aSound;
    // Running out of memory is not handled here: the exception goes up to LoadBitmaps, which
    // reports it against the same entry.
    if (!respack::file::ReadPackSound(rVisible.pLayer->aPack, rEntry.aFile, rBudget, aSound, aWhy)) {
        rErrors.push_back(respack::FormatError(rVisible.pLayer->aIndexShown, rEntry.nLine,
                                               rEntry.aFile + " " + aWhy, rEntry.nId));
        return;
    }
    rMgr.AddSound(rEntry.nId, std::move(aSound));
}

// The index entry of each bitmap id that language rLang shows: its picture for rLang, else for rLang's
// base language, else its default picture.
std::map<uint16_t, const respack::IndexEntry*> ChoosePictures(
    const std::vector<respack::chain::Visible>& rEntries, const std::string& rLang) {
    const std::string aBase = BaseLanguage(rLang);
    // One pass keeps the best rank seen so far for each id. If id 7 has a default picture (0) and
    // one for rLang (2), the second wins whichever of them comes first in rEntries.
    std::map<uint16_t, std::pair<int, const respack::IndexEntry*>> aBest; // rank: 2 exact, 1 base, 0 default
    for (const respack::chain::Visible& rVisible : rEntries) {
        const respack::IndexEntry& rEntry = *rVisible.pEntry;
        if (rEntry.eKind != respack::EntryKind::Bitmap)
            continue;
        // Stays -1 for a picture of some other language, which is no candidate.
        int nRank = -1;
        if (rEntry.aLang.empty())
            nRank = 0;
        else if (rEntry.aLang == rLang)
            nRank = 2;
        else if (rEntry.aLang == aBase)
            nRank = 1;
        auto it = aBest.find(rEntry.nId);
        // The comparison is strict, so of two entries with the same id and rank the earlier one in
        // rEntries stays.
        if (nRank >= 0 && (it == aBest.end() || nRank > it->second.first))
            aBest[rEntry.nId] = {nRank, &rEntry};
    }
    // The ranks are dropped. The result points at the same IndexEntry objects as rEntries does, so
    // the caller can recognise a chosen entry by its address.
    std::map<uint16_t, const respack::IndexEntry*> aChosen;
    for (const auto& [nId, rBest] : aBest)
        aChosen[nId] = rBest.second;
    return aChosen;
}

void WarnUnused(const std::vector<respack::chain::Visible>& rEntries, const ResRequirements& rRequired,
                std::vector<std::string>& rWarnings) {
    // Bitmap ids and sound ids are separate number spaces: a sound with id 5 is still unused when
    // 5 is required as a bitmap only. The warning is given per entry, so an unused id with
    // pictures for three languages is named three times.
    const std::set<uint16_t> aUsed(rRequired.aBitmapIds.begin(), rRequired.aBitmapIds.end());
    const std::set<uint16_t> aPlayed(rRequired.aSoundIds.begin(), rRequired.aSoundIds.end());
    for (const respack::chain::Visible& rVisible : rEntries) {
        const respack::IndexEntry& rEntry = *rVisible.pEntry;
        const bool bSound = rEntry.eKind == respack::EntryKind::Sound;
        if (!(bSound ? aPlayed : aUsed).count(rEntry.nId))
            rWarnings.push_back(respack::FormatError(rVisible.pLayer->aIndexShown, rEntry.nLine,
                                                     bSound ? "warning: the game does not play this sound id"
                                                            : "warning: the game does not use this bitmap id",
                                                     rEntry.nId));
    }
}

// bWhole: the chain of bases could be read whole, so that a missing id is missing indeed.
void LoadBitmaps(const std::vector<Layer>& rLayers, const std::string& rLang, bool bWhole,
                 const ResRequirements& rRequired, const respack::PackBudget& rBudget, ResMgr& rMgr,
                 std::vector<std::string>& rErrors, std::vector<std::string>* pWarnings,
                 std::set<uint16_t>& rReported) {
    // Sounds are loaded here too, since they share the index with the pictures. Nothing is
    // returned: problems go to rErrors and the work goes on, so that one run names as many of them
    // as it can. OpenPack then discards rMgr if there were any.
    const std::vector<respack::chain::Visible> aEntries = respack::chain::Combine(rLayers);
    if (pWarnings)
        WarnUnused(aEntries, rRequired, *pWarnings);
    // Every picture is checked, whatever the language; the game keeps the ones of its language.
    const std::vector<std::string> aLangs = respack::chain::Languages(rLayers);
    // This check needs no picture file, so it runs over the whole index first. An entry that fails
    // it still has its picture checked below.
    for (const respack::chain::Visible& rVisible : aEntries) {
        const respack::IndexEntry& rEntry = *rVisible.pEntry;
        if (!rEntry.aLang.empty() && std::find(aLangs.begin(), aLangs.end(), rEntry.aLang) == aLangs.end())
            rErrors.push_back(respack::FormatError(rVisible.pLayer->aIndexShown, rEntry.nLine,
                                                   "unknown language \"" + rEntry.aLang +
                                                       "\": the pack has no strings." + rEntry.aLang +
                                                       ".txt (it has " + JoinLanguages(aLangs) + ")",
                                                   rEntry.nId));
    }
    const std::map<uint16_t, const respack::IndexEntry*> aChosen = ChoosePictures(aEntries, rLang);
    // Three limits apply to the pack as a whole. File bytes and pixels are counted apart because a
    // small PNG can unpack to a very large picture, and sounds have their own budget so that they
    // do not use up the pictures'.
    ByteBudget aBytesLeft{rBudget.nPngBytes, rBudget.nPngBytes, "PNG"};
    ByteBudget aWavBytesLeft{rBudget.nWavBytes, rBudget.nWavBytes, "WAV"};
    uint64_t nPixelsLeft = rBudget.nPixels;
    std::string aWhy;
    for (const respack::chain::Visible& rVisible : aEntries) {
        const respack::IndexEntry& rEntry = *rVisible.pEntry;
        auto Report = [&](const std::string& rWhat) {
            rErrors.push_back(respack::FormatError(rVisible.pLayer->aIndexShown, rEntry.nLine,
                                                   rEntry.aFile + " " + rWhat, rEntry.nId));
        };
        // Sounds are dealt with before the picture budget is looked at, so a spent picture budget
        // does not keep the sounds from being checked. Once the sound budget is spent, the
        // remaining sounds are passed over without a further error.
        if (rEntry.eKind == respack::EntryKind::Sound) {
            try {
                if (!aWavBytesLeft.bSpent)
                    LoadSound(rVisible, aWavBytesLeft, rMgr, rErrors);
            } catch (const std::bad_alloc&) {
                Report("cannot be loaded: out of memory");
            }
            continue;
        }
        if (aBytesLeft.bSpent)
            continue;
        // Memory running out while one picture is read or unpacked is that picture's problem: it is
        // named, and what it had taken is given back before the next one.
        try {
            std::string aBytes;
            // Two limits hold at once: MAX_PNG_FILE_BYTES for this one file, and what aBytesLeft
            // still has for the pictures together.
            if (!ReadPackFile(rVisible.pLayer->aPack, rEntry.aFile, respack::MAX_PNG_FILE_BYTES, aBytes, aWhy,
                              &aBytesLeft)) {
                Report(aWhy);
                // Past the budget the pack is refused anyway; the remaining pictures are not read.
                continue;
            }
            // The size is taken from the header first, so that an oversized picture is refused
            // before memory for its pixels is needed.
            png::Header aHeader;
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
            // Both sides are widened before the multiplication, so the product is formed in 64
            // bits.
            const uint64_t nPixels = uint64_t(aHeader.nWidth) * uint64_t(aHeader.nHeight);
            // Comparing before subtracting keeps the unsigned nPixelsLeft from wrapping. With a
            // budget of 1000 pixels, a 100 x 8 picture leaves 200; a 20 x 20 one then needs 400
            // and is refused, while one of exactly 200 would still fit.
            if (nPixels > nPixelsLeft) {
                Report("would take the pack's pictures past " + std::to_string(rBudget.nPixels) +
                       " pixels in all");
                // The byte budget's flag also serves the pixel limit: setting it makes the loop
                // skip the later pictures, even those small enough to fit.
                aBytesLeft.bSpent = true;
                continue;
            }
            // The pixels are charged before decoding and for pictures of other languages as well,
            // so whether a pack fits does not depend on rLang. A picture that then fails to decode
            // stays charged.
            nPixelsLeft -= nPixels;
            Bitmap aBitmap;
            if (!png::DecodeMemory(aBytes.data(), aBytes.size(), aBitmap, aWhy, respack::MAX_BITMAP_SIDE)) {
                Report("cannot be decoded: " + aWhy);
                continue;
            }
            // Several entries may share an id, so the address decides which one is kept. The
            // others have been decoded as a check and are dropped here.
            if (aChosen.at(rEntry.nId) == &rEntry)
                rMgr.AddBitmap(rEntry.nId, std::move(aBitmap));
        } catch (const std::bad_alloc&) {
            Report("cannot be loaded: out of memory");
        }
    }
    // Ids whose picture failed above are added as well: they already have an error of their own
    // and should not also be called missing. Sounds are left out, as a sound does not supply a
    // required bitmap id.
    for (const respack::chain::Visible& rVisible : aEntries)
        if (rVisible.pEntry->eKind == respack::EntryKind::Bitmap)
            rReported.insert(rVisible.pEntry->nId);
    for (uint16_t nId : rRequired.aBitmapIds)
        if (bWhole && !rReported.count(nId))
            rErrors.push_back(
                respack::FormatError(rLayers.front().aIndexShown, 0, "no bitmap for a required id", nId));
}

// Counts the code points of well-formed UTF-8 and its lines.
void CountText(std::string_view aText, size_t& rChars, size_t& rLines) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte letter
    // counts once. A line break counts as a character and also starts a new line: "ab\nc" has 4
    // characters and 2 lines, and an empty text has 0 characters and 1 line.
    rChars = 0;
    rLines = 1;
    for (char c : aText) {
        rChars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        rLines += c == '\n';
    }
}

// Where a text of the combined pack comes from: its strings file and line.
struct TextPlace {
    std::string aShown;
    int32_t nLine = 0;
};

// bWhole as for LoadBitmaps.
void LoadStrings(const std::vector<Layer>& rLayers, const std::string& rLang, bool bWhole,
                 const ResRequirements& rRequired, ResMgr& rMgr, std::vector<std::string>& rErrors,
                 std::vector<std::string>* pWarnings) {
    const std::vector<std::string> aLangs = respack::chain::Languages(rLayers);
    // The name is checked before it becomes part of a file name below. Being in aLangs also means
    // that at least one layer lists a strings file for it.
    if (!respack::IsValidLanguage(rLang) || std::find(aLangs.begin(), aLangs.end(), rLang) == aLangs.end()) {
        // With part of the chain unread, the language may belong to a base that was not reached,
        // so its absence proves nothing.
        if (!bWhole)
            return;
        rErrors.push_back(respack::FormatError(
            rLayers.front().aPack.Shown(""), 0,
            "unknown language \"" + rLang + "\"; this pack has " + JoinLanguages(aLangs)));
        return;
    }
    // Each pack's strings file of the language, top first: a text of a pack above hides the base's.
    const std::string aRelative = "strings." + rLang + ".txt";
    // aTexts and aPlaces get the same ids. aReported collects ids that ParseStrings has dealt with
    // in rErrors, so that they are not reported a second time as missing.
    std::map<uint16_t, std::string> aTexts;
    std::map<uint16_t, TextPlace> aPlaces;
    std::set<uint16_t> aReported;
    std::string aTopShown; // the file a missing text belongs in: the top-most strings file of rLang
    for (const Layer& rLayer : rLayers) {
        if (std::find(rLayer.aLangs.begin(), rLayer.aLangs.end(), rLang) == rLayer.aLangs.end())
            continue;
        const std::string aShown = rLayer.aPack.Shown(aRelative);
        if (aTopShown.empty())
            aTopShown = aShown;
        std::string aText;
        std::string aWhy;
        // Going on without this file would report the texts it holds as missing, so the strings
        // are given up here with the one error. The same goes for the carriage return check below.
        if (!ReadPackFile(rLayer.aPack, aRelative, respack::MAX_TEXT_FILE_BYTES, aText, aWhy)) {
            rErrors.push_back(respack::FormatError(aShown, 0, "the strings file " + aWhy));
            return;
        }
        if (respack::lex::RefuseBareCarriageReturns(aText, aShown, rErrors))
            return;
        // Line numbers belong to one file, so this map is made anew for each layer.
        std::map<uint16_t, int32_t> aLines;
        std::map<uint16_t, std::string> aMine =
            respack::ParseStrings(aText, aShown, rErrors, &aReported, &aLines);
        for (auto& [nId, rText] : aMine)
            if (aTexts.emplace(nId, std::move(rText)).second)
                aPlaces[nId] = TextPlace{aShown, aLines[nId]};
    }
    for (uint16_t nId : rRequired.aStringIds)
        if (bWhole && !aTexts.count(nId) && !aReported.count(nId))
            rErrors.push_back(respack::FormatError(aTopShown, 0, "no text for a required id", nId));
    // A text longer than its place can show is refused; the errors go in file order with the others.
    const size_t nFirstLimitError = rErrors.size();
    std::vector<std::string> aFiles;
    for (const Layer& rLayer : rLayers)
        aFiles.push_back(rLayer.aPack.Shown(aRelative));
    // The errors arise in the order of the limits and ids, not of the files, which is why they are
    // sorted afterwards. A text that lies in two limit ranges is checked against both.
    for (const TextLimit& rLimit : rRequired.aTextLimits) {
        // Both ends of the range are included. For 100 to 199 and texts 50, 120 and 200, the loop
        // starts at 120 and ends on reaching 200; ids without a text are passed over.
        for (auto it = aTexts.lower_bound(rLimit.nFirstId); it != aTexts.end() && it->first <= rLimit.nLastId;
             ++it) {
            size_t nChars = 0, nTextLines = 0;
            CountText(it->second, nChars, nTextLines);
            std::string aWhy;
            // A text that breaks both limits is reported for its length alone.
            if (nChars > rLimit.nMaxChars)
                aWhy = "text too long for " + rLimit.aPlace + ": " + std::to_string(nChars) +
                       " characters, at most " + std::to_string(rLimit.nMaxChars);
            else if (nTextLines > rLimit.nMaxLines)
                aWhy = "text has too many lines for " + rLimit.aPlace + ": " + std::to_string(nTextLines) +
                       ", at most " + std::to_string(rLimit.nMaxLines);
            if (!aWhy.empty()) {
                const TextPlace& rPlace = aPlaces[it->first];
                rErrors.push_back(respack::FormatError(rPlace.aShown, rPlace.nLine, aWhy, it->first));
            }
        }
    }
    SortByLine(rErrors, nFirstLimitError, aFiles);
    // This looks at the combined texts, so a base's text hidden by a pack above gives no warning.
    if (pWarnings) {
        const std::set<uint16_t> aUsed(rRequired.aStringIds.begin(), rRequired.aStringIds.end());
        for (const auto& [nId, rUnused] : aTexts)
            if (!aUsed.count(nId))
                pWarnings->push_back(respack::FormatError(aPlaces[nId].aShown, aPlaces[nId].nLine,
                                                          "warning: the game does not use this text id",
                                                          nId));
    }
    // This comes last because it moves the texts out of aTexts, which the checks above still read.
    for (auto& [nId, rText] : aTexts)
        rMgr.AddString(nId, std::move(rText));
}

} // namespace

namespace respack {

// A folder that cannot be opened gives an empty list, not an error; OpenPack tests for that case
// itself.
std::vector<std::string> ListLanguages(const std::string& rDir) {
    std::vector<std::string> aLangs;
    DIR* pDir = ::opendir(rDir.c_str());
    if (!pDir)
        return aLangs;
    static constexpr std::string_view kPrefix = "strings.";
    static constexpr std::string_view kSuffix = ".txt";
    while (const dirent* pEntry = ::readdir(pDir)) {
        std::string_view aName = pEntry->d_name;
        // The length must exceed 8 + 4 = 12. "strings.txt" has 11 characters and passes both the
        // prefix and the suffix test by sharing its dot, so without this check more would be cut
        // off than there is. "strings.de.txt" has 14 and leaves "de".
        if (aName.size() <= kPrefix.size() + kSuffix.size() || !aName.starts_with(kPrefix) ||
            !aName.ends_with(kSuffix))
            continue;
        aName.remove_prefix(kPrefix.size());
        aName.remove_suffix(kSuffix.size());
        if (IsValidLanguage(aName))
            aLangs.emplace_back(aName);
    }
    ::closedir(pDir);
    // readdir gives names in no particular order; sorting makes lists and messages the same on
    // every run.
    std::sort(aLangs.begin(), aLangs.end());
    return aLangs;
}

} // namespace respack

// Reads the same chain as OpenPack, so languages found only in a base pack are listed too.
std::vector<std::string> respack::ListPackLanguages(const std::string& rDir, const std::string& rBasesDir) {
    PackFolder aPack;
    aPack.aShown = rDir.empty() ? "." : rDir;
    int nErr = 0;
    aPack.aReal = Resolve(aPack.aShown, nErr);
    if (aPack.aReal.empty())
        return {};
    std::vector<Layer> aLayers;
    std::vector<std::string> aIgnored;
    std::set<uint16_t> aRefused;
    bool bWhole = false;
    // The problems and the return value are dropped on purpose: whatever layers were read still
    // supply their languages, and OpenPack reports the errors.
    respack::chain::ReadChain(aPack, rBasesDir, aLayers, aIgnored, aRefused, bWhole);
    return respack::chain::Languages(aLayers);
}

std::unique_ptr<ResMgr> ResMgr::OpenPack(const std::string& rDir, const std::string& rLang,
                                         const ResRequirements& rRequired, std::vector<std::string>& rErrors,
                                         std::vector<std::string>* pWarnings, const std::string& rBasesDir) {
    return respack::OpenPack(rDir, rLang, rRequired, rErrors, respack::PackBudget(), pWarnings, rBasesDir);
}

std::unique_ptr<ResMgr> respack::OpenPack(const std::string& rDir, const std::string& rLang,
                                          const ResRequirements& rRequired, std::vector<std::string>& rErrors,
                                          const PackBudget& rBudget, std::vector<std::string>* pWarnings,
                                          const std::string& rBasesDir) {
    // An empty rErrors at the end is what marks success, so entries left from an earlier call
    // would make a good pack fail.
    rErrors.clear();
    if (pWarnings)
        pWarnings->clear();
    // aShown is the folder as the caller wrote it and goes into messages; aReal is the resolved
    // path used for access.
    PackFolder aPack;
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
    std::vector<Layer> aLayers;
    std::set<uint16_t> aReported;
    auto pMgr = std::make_unique<ResMgr>();
    // An index that cannot be read says so once, not as every id missing; the texts are still checked.
    bool bWhole = false;
    // When this returns false, pictures and sounds are skipped. aReported carries the ids already
    // complained about into LoadBitmaps, which then does not call them missing.
    if (respack::chain::ReadChain(aPack, rBasesDir, aLayers, rErrors, aReported, bWhole))
        LoadBitmaps(aLayers, rLang, bWhole, rRequired, rBudget, *pMgr, rErrors, pWarnings, aReported);
    std::vector<std::string> aIndexFiles;
    for (const Layer& rLayer : aLayers)
        aIndexFiles.push_back(rLayer.aIndexShown);
    // Sorted before the texts are read, so the index errors come first and the errors of the
    // strings files follow them.
    SortByLine(rErrors, 0, aIndexFiles);
    LoadStrings(aLayers, rLang, bWhole, rRequired, *pMgr, rErrors, pWarnings);
    // It is all or nothing: one error discards everything loaded so far together with pMgr.
    // Warnings do not count.
    if (!rErrors.empty())
        return nullptr;
    return pMgr;
}
