// Following a pack's "base NAME" lines through the installed packs.
#include "ResPackChain.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "ResPackLex.h"
#include "toolkit/ResPack.h"

namespace respack::chain {

namespace {

// Reads and parses one index into rLayer; false when it cannot be read or reads as one line.
bool ReadIndex(Layer& rLayer, IndexBase& rBase, std::vector<std::string>& rErrors,
               std::set<uint16_t>& rRefused) {
    rLayer.aIndexShown = rLayer.aPack.Shown(INDEX_FILE);
    // Filled before the index is read, so a top pack whose index fails still carries its languages
    // in the layer.
    rLayer.aLangs = ListLanguages(rLayer.aPack.aReal);
    std::string aText;
    std::string aWhy;
    if (!file::ReadPackFile(rLayer.aPack, INDEX_FILE, MAX_TEXT_FILE_BYTES, aText, aWhy)) {
        rErrors.push_back(FormatError(rLayer.aIndexShown, 0, "the pack index " + aWhy));
        return false;
    }
    // ParseIndex makes the same check but answers it with an empty list, which looks like a pack
    // without entries or a base. Testing here first turns it into a failed read.
    if (lex::RefuseBareCarriageReturns(aText, rLayer.aIndexShown, rErrors))
        return false;
    rLayer.aEntries = ParseIndex(aText, rLayer.aIndexShown, rErrors, &rRefused, &rBase);
    return true;
}

// The folder that holds the resolved folder rReal ("/" for "/").
std::string ParentOf(const std::string& rReal) {
    // "/packs/blue" gives "/packs"; "/blue" has its only slash at position 0, where the substring
    // would be empty, so it gives "/".
    const size_t nSlash = rReal.find_last_of('/');
    return nSlash == 0 || nSlash == std::string::npos ? "/" : rReal.substr(0, nSlash);
}

// Finds the base pack rBase names, from the pack of rFrom; false, with rWhy, when there is none.
bool FindBase(const Layer& rFrom, const IndexBase& rBase, const std::string& rBasesDir,
              file::PackFolder& rFound, std::string& rWhy) {
    // Without a bases folder, the search goes beside the resolved folder of the pack that names
    // the base, so for a linked pack it is beside the link's target.
    const std::string aDir = rBasesDir.empty() ? ParentOf(rFrom.aPack.aReal) : rBasesDir;
    rFound.aShown = aDir + (aDir.back() == '/' ? "" : "/") + rBase.aName;
    int nErr = 0;
    rFound.aReal = file::Resolve(rFound.aShown, nErr);
    struct stat aStat {};
    // An empty aReal must be tested before stat. The message gives the system's reason only for
    // failures other than ENOENT; a missing path and a plain file both read "is not a folder".
    if (rFound.aReal.empty() || ::stat(rFound.aReal.c_str(), &aStat) != 0 || !S_ISDIR(aStat.st_mode)) {
        rWhy = "is not an installed pack: " + rFound.aShown +
               (rFound.aReal.empty() && nErr != ENOENT ? std::string(": ") + std::strerror(nErr)
                                                       : std::string(" is not a folder"));
        return false;
    }
    // A folder can exist and still refuse to be listed, so it is opened once as a test and closed
    // again.
    if (DIR* pDir = ::opendir(rFound.aReal.c_str())) {
        ::closedir(pDir);
        return true;
    }
    rWhy = "cannot be listed: " + rFound.aShown + ": " + std::strerror(errno);
    return false;
}

} // namespace

bool ReadChain(const file::PackFolder& rTop, const std::string& rBasesDir, std::vector<Layer>& rLayers,
               std::vector<std::string>& rErrors, std::set<uint16_t>& rRefused, bool& rWhole) {
    rLayers.clear();
    // Each early return in the loop relies on this false; a base that was not followed leaves it
    // standing.
    rWhole = false;
    Layer aTop;
    aTop.aPack = rTop;
    IndexBase aBase;
    const bool bRead = ReadIndex(aTop, aBase, rErrors, rRefused);
    rLayers.push_back(std::move(aTop));
    if (!bRead) {
        rWhole = true; // nothing is known of a base: the texts are checked as the top pack's own
        return false;
    }
    // aBase holds what the last layer's index said about its base; nLine 0 without bRefused means
    // no base line, which ends the chain normally.
    while (aBase.nLine || aBase.bRefused) {
        // A base line the parser refused leaves the chain short; the parser has reported it.
        if (aBase.bRefused)
            return true;
        // This reference points into rLayers and is good only until the push_back below, so Refuse
        // must not be called after that.
        const Layer& rFrom = rLayers.back();
        auto Refuse = [&](const std::string& rWhy) {
            rErrors.push_back(
                FormatError(rFrom.aIndexShown, aBase.nLine, "base pack \"" + aBase.aName + "\" " + rWhy));
        };
        // The count includes the top pack: with a limit of 3, four layers are allowed and the next
        // base line is refused.
        if (rLayers.size() > MAX_BASE_PACKS) {
            Refuse("is one base too many: a pack may stand on at most " + std::to_string(MAX_BASE_PACKS) +
                   " base packs in a row");
            return true;
        }
        Layer aNext;
        std::string aWhy;
        if (!FindBase(rFrom, aBase, rBasesDir, aNext.aPack, aWhy)) {
            Refuse(aWhy);
            return true;
        }
        // Comparing resolved paths catches a loop through links with other names, and a pack that
        // names itself, since the top pack is in rLayers too.
        for (const Layer& r : rLayers)
            if (r.aPack.aReal == aNext.aPack.aReal) {
                Refuse("leads back to " + r.aPack.aShown + ", which the chain of bases holds already");
                return true;
            }
        // Cleared only now because Refuse reads the name and line through aBase.
        aBase = IndexBase();
        if (!ReadIndex(aNext, aBase, rErrors, rRefused))
            return true;
        rLayers.push_back(std::move(aNext));
    }
    rWhole = true;
    return true;
}

// The result points into rLayers, which must outlive it and stay unchanged.
std::vector<Visible> Combine(const std::vector<Layer>& rLayers) {
    std::vector<Visible> aVisible;
    std::set<std::pair<EntryKind, uint16_t>> aTaken; // by the packs above
    for (const Layer& rLayer : rLayers) {
        // Kept apart from aTaken until the layer is done, so one pack can give several languages
        // of an id. If the top pack has bitmap 5 plain and for "de", both stay, and a base's
        // bitmap 5 for "fr" is hidden.
        std::set<std::pair<EntryKind, uint16_t>> aMine;
        for (const IndexEntry& rEntry : rLayer.aEntries) {
            const auto aKey = std::make_pair(rEntry.eKind, rEntry.nId);
            if (aTaken.count(aKey))
                continue;
            aMine.insert(aKey);
            aVisible.push_back(Visible{&rLayer, &rEntry});
        }
        aTaken.insert(aMine.begin(), aMine.end());
    }
    return aVisible;
}

std::vector<std::string> Languages(const std::vector<Layer>& rLayers) {
    std::vector<std::string> aLangs;
    for (const Layer& rLayer : rLayers)
        aLangs.insert(aLangs.end(), rLayer.aLangs.begin(), rLayer.aLangs.end());
    // unique drops only neighbouring repeats, so the sort must come first: "de", "fr", "de"
    // becomes "de", "fr".
    std::sort(aLangs.begin(), aLangs.end());
    aLangs.erase(std::unique(aLangs.begin(), aLangs.end()), aLangs.end());
    return aLangs;
}

} // namespace respack::chain
