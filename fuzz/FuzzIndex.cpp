// Fuzzes the pack index parser. Every entry it keeps must name a safe file inside the pack, once per id
// and kind, with its line; every problem is one line naming the file.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/ResPackParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    using fuzzcheck::Require;
    const std::string_view aText(reinterpret_cast<const char*>(pData), nSize);
    const std::string aFile = "pack.txt";
    std::vector<std::string> aErrors;
    std::set<uint16_t> aRefused;
    const std::vector<respack::BitmapEntry> aEntries = respack::ParseIndex(aText, aFile, aErrors, &aRefused);
    fuzzcheck::RequireOneLineMessages(aErrors, aFile);
    // A bitmap and a sound may share an id, and a picture may be given once per language; within one
    // kind and language an id is kept once.
    std::set<std::tuple<respack::EntryKind, uint16_t, std::string>> aIds;
    int32_t nLastLine = 0;
    for (const respack::BitmapEntry& rEntry : aEntries) {
        std::string aWhy;
        Require(IsSafeRelativePath(rEntry.aFile, "the pack folder", aWhy), "an entry names an unsafe file");
        Require(aIds.insert({rEntry.eKind, rEntry.nId, rEntry.aLang}).second,
                "an id is kept twice for one kind and language");
        Require(rEntry.nLine > nLastLine, "entries are not in file order");
        nLastLine = rEntry.nLine;
    }
    return 0;
}
