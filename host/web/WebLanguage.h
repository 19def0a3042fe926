#pragma once
// The page's language: the first wanted language that the pack has, by the start-up's rule
// (ChooseFirstLanguage in host/StartUp.h: the language itself or its base, "de-AT" giving "de").
#include <string>
#include <string_view>
#include <vector>

// aWanted holds language tags, one per line, best first (the address's ?lang=, then the browser's
// languages); rHave the pack's languages. A malformed tag asks for nothing, so that no other text
// reaches a file name. kDefaultLanguage when no tag is found.
std::string PickLanguage(std::string_view aWanted, const std::vector<std::string>& rHave);
