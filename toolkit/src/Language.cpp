/*
 * Turns a locale name into a language name and picks the best match among the languages on hand:
 * exact, then base language, then default.
 */
#include "toolkit/Language.h"

#include <algorithm>

#include "toolkit/ResPackParser.h"

// Only the part before the region is lowercased: "DE_AT.UTF-8" becomes "de_AT". "C", "POSIX" and
// names that IsValidLanguage refuses give an empty string.
std::string LocaleLanguage(std::string_view aLocale) {
    // language[_territory][.codeset][@modifier]
    const size_t nEnd = aLocale.find_first_of(".@");
    std::string aLang(aLocale.substr(0, nEnd));
    const size_t nRegion = aLang.find_first_of("_-");
    // Without a region nRegion is npos, and min limits the loop to the whole name.
    for (size_t i = 0; i < std::min(nRegion, aLang.size()); ++i)
        if (aLang[i] >= 'A' && aLang[i] <= 'Z')
            aLang[i] = char(aLang[i] - 'A' + 'a');
    if (aLang == "c" || aLang == "posix" || !respack::IsValidLanguage(aLang))
        return "";
    return aLang;
}

std::string BaseLanguage(std::string_view aLang) {
    return std::string(aLang.substr(0, aLang.find_first_of("_-")));
}

LanguageChoice ChooseLanguage(std::string_view aWanted, const std::vector<std::string>& rHave) {
    // A malformed name asks for nothing, so that no part of it can pick a language by accident.
    auto Has = [&](std::string_view aLang) {
        return respack::IsValidLanguage(aLang) && std::find(rHave.begin(), rHave.end(), aLang) != rHave.end();
    };
    if (Has(aWanted))
        return {std::string(aWanted), true};
    const std::string aBase = BaseLanguage(aWanted);
    if (respack::IsValidLanguage(aWanted) && Has(aBase))
        return {aBase, true};
    // The false tells the caller that this is the fallback, not a match; rHave is not checked for
    // it.
    return {kDefaultLanguage, false};
}
