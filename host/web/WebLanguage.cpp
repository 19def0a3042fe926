/*
 * Splits the wanted list at newlines and stops at the first line that matches.
 */
#include "host/web/WebLanguage.h"

#include "toolkit/Language.h"

std::string PickLanguage(std::string_view aWanted, const std::vector<std::string>& rHave) {
    size_t nStart = 0;
    while (nStart < aWanted.size()) {
        size_t nEnd = aWanted.find('\n', nStart);
        if (nEnd == std::string_view::npos)
            nEnd = aWanted.size();
        const LanguageChoice aChoice = ChooseLanguage(aWanted.substr(nStart, nEnd - nStart), rHave);
        if (aChoice.bFound)
            return aChoice.aLang;
        // After the last line this is size + 1, which ends the loop.
        nStart = nEnd + 1;
    }
    return kDefaultLanguage;
}
