// The shipped texts, read from the source tree: every id in every language, and each label short enough
// for the place the game draws it at, measured in the game's own font.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/ResourceIds.h"
#include "toolkit/OutputDevice.h"
#include "toolkit/ResPackParser.h"
#include "toolkit/String.h"

namespace {

std::map<uint16_t, std::string> LoadShipped(const std::string& rLang, std::vector<std::string>& rErrors) {
    const std::string aPath =
        std::string(QUORVAN_SOURCE_DIR) + "/resources/default/strings." + rLang + ".txt";
    std::ifstream aIn(aPath, std::ios::binary);
    std::ostringstream aText;
    aText << aIn.rdbuf();
    if (!aIn)
        rErrors.push_back(aPath + ": cannot be read");
    return respack::ParseStrings(aText.str(), aPath, rErrors);
}

class ShippedTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedTexts, EveryIdIsThereAndParses) {
    std::vector<std::string> aErrors;
    const auto aTexts = LoadShipped(GetParam(), aErrors);
    EXPECT_TRUE(aErrors.empty()) << aErrors.size()
                                 << " problems, the first: " << (aErrors.empty() ? "" : aErrors[0]);
    for (uint16_t nId : GameResources().aStringIds)
        EXPECT_TRUE(aTexts.count(nId)) << "no text for id " << nId;
    EXPECT_EQ(aTexts.at(7001), "Quorvan");
}

TEST_P(ShippedTexts, LabelsFitTheirPlaces) {
    std::vector<std::string> aErrors;
    const auto aTexts = LoadShipped(GetParam(), aErrors);
    ASSERT_TRUE(aErrors.empty());
    OutputDevice aDevice; // the default font: the one the status bar and the title screen use
    struct Place {
        uint16_t nId;
        int32_t nX;   // where the game draws the text
        int32_t nEnd; // what comes next on that line
        const char* pNext;
    } const aPlaces[] = {
        {7008, 0, 176, "the rockets label"},   {7009, 0, 176, "the rockets label"},
        {7010, 0, 176, "the rockets label"},   {7011, 0, 176, "the rockets label"},
        {7012, 0, 176, "the rockets label"},   {7013, 180, 246, "the rocket gauge"},
        {7014, 300, 366, "the lives number"},  {7016, 400, 456, "the level number"},
        {7015, 500, 556, "the score"},         {7025, 20, 500, "the end of the pause panel"},
        {7026, 175, 640, "the window's edge"}, {7007, 280, 600, "the window's edge, with a level number"},
    };
    for (const Place& r : aPlaces) {
        const std::string& rText = aTexts.at(r.nId);
        const int32_t nWidth = aDevice.GetTextWidth(String(rText));
        EXPECT_GT(nWidth, 0) << "id " << r.nId << " \"" << rText
                             << "\" measured no width: is the font there?";
        EXPECT_LE(r.nX + nWidth, r.nEnd) << "id " << r.nId << " \"" << rText << "\" drawn at x " << r.nX
                                         << " is " << nWidth << " pixels wide and runs into " << r.pNext;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedTexts, ::testing::Values("en", "de"));

} // namespace
