/*
 * Cuts the wanted languages into tags, keeping their order, for ChooseFirstLanguage to pick from.
 */
#include "host/web/WebLanguage.h"

#include "host/StartUp.h"

std::string PickLanguage(std::string_view aWanted, const std::vector<std::string>& rHave) {
    std::vector<std::string> aTags;
    size_t nStart = 0;
    while (nStart < aWanted.size()) {
        size_t nEnd = aWanted.find('\n', nStart);
        // The last tag needs no newline: "de\nen" moves nStart 0, 3, 6, past size 5.
        if (nEnd == std::string_view::npos)
            nEnd = aWanted.size();
        aTags.emplace_back(aWanted.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return ChooseFirstLanguage(aTags, rHave).aLang;
}
