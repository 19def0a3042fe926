// Fuzzes the strings file parser of the resource pack. Every text it hands out must survive the writer's
// escaping unchanged and be well-formed UTF-8; every problem is one line naming the file.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/ResPackParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    using fuzzcheck::Require;
    const std::string_view aText(reinterpret_cast<const char*>(pData), nSize);
    const std::string aFile = "strings.en.txt";
    std::vector<std::string> aErrors;
    std::set<uint16_t> aRefused;
    const std::map<uint16_t, std::string> aTexts = respack::ParseStrings(aText, aFile, aErrors, &aRefused);
    fuzzcheck::RequireOneLineMessages(aErrors, aFile);
    for (const auto& [nId, rText] : aTexts) {
        Require(respack::FindInvalidUtf8(rText) == std::string_view::npos, "a parsed text is not UTF-8");
        std::string aBack;
        std::string aWhy;
        Require(respack::UnescapeText(EscapeText(rText), aBack, aWhy), "an escaped text is refused");
        Require(aBack == rText, "a text changes on its way through escaping");
    }
    return 0;
}
