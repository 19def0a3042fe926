// The page's language: the address's choice, else the browser's, by the toolkit's language rule.
#include <gtest/gtest.h>

#include "host/web/WebLanguage.h"

TEST(WebLanguage, FirstWantedLanguageThatThePackHas) {
    const std::vector<std::string> aPack = {"en", "de", "pt_BR"};
    struct Case {
        const char* pWanted;
        const char* pWant;
    };
    const Case aCases[] = {
        {"de", "de"},
        {"de-AT\nen", "de"},     // a browser's region tag: its base language
        {"fr\nde-DE\nen", "de"}, // no French texts: the next wanted language
        {"pt-BR", "en"},         // the pack's region is written pt_BR: the base pt is not there
        {"pt_BR", "pt_BR"},
        {"xx\nen-GB", "en"},
        {"", "en"},
        {"\n\n", "en"},
        {"fr", "en"},
        // Malformed tags ask for nothing; each would name another file if it were taken as it is.
        {"../de", "en"},
        {"de/../../x\nde", "de"},
        {"DE", "en"},
        {"d", "en"},
        {"de.txt", "en"},
        {"%2e%2e", "en"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pWanted);
        EXPECT_EQ(PickLanguage(c.pWanted, aPack), c.pWant);
    }
}
