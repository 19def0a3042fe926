// The game's text limits as a pack is opened: every place the game shows a text, at the first and the
// last id the place covers, with a text exactly at its limit (accepted) and one character or one line
// past it (refused, naming the place). Characters are code points, so the texts are made of letters of
// two, three and four bytes: a limit counted in bytes refuses the texts at the limit.
#include <memory>
#include <string>
#include <vector>

#include "PackFixture.h"
#include "game/ResourceIds.h"
#include "toolkit/ResMgr.h"

namespace {

// nChars code points cycling through letters of one to four bytes, starting with the multi-byte ones so
// that even a text of a single character is longer in bytes than in characters.
std::string Letters(size_t nChars) {
    static const char* const kLetters[] = {"ä", "光", "😀", "é", "a", "ß", "語"};
    std::string a;
    for (size_t i = 0; i < nChars; ++i)
        a += kLetters[i % (sizeof kLetters / sizeof *kLetters)];
    return a;
}

// nLines lines of two letters each, joined by the strings file's "\n" escape.
std::string Lines(size_t nLines) {
    std::string a;
    for (size_t i = 0; i < nLines; ++i)
        a += (i > 0 ? "\\n" : "") + Letters(2);
    return a;
}

// The texts in the strings file as given: an escaped line break is two bytes there and one character of
// the text.
class TextLimits : public PackDir {
protected:
    // Opens the pack in English with the text of nId replaced by rText; the errors it gave.
    std::vector<std::string> OpenWith(uint16_t nId, const std::string& rText) {
        const std::string aOld = std::to_string(nId) + " \"en " + std::to_string(nId) + "\"";
        Edit("strings.en.txt", aOld, std::to_string(nId) + " \"" + rText + "\"");
        std::vector<std::string> aErrors;
        std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors);
        EXPECT_EQ(pMgr == nullptr, !aErrors.empty()) << "a refused pack gives errors, an opened one none";
        Edit("strings.en.txt", std::to_string(nId) + " \"" + rText + "\"", aOld);
        return aErrors;
    }
    std::string LineOfId(uint16_t nId) {
        return Shown("strings.en.txt") + ":" +
               std::to_string(LineOf("strings.en.txt", std::to_string(nId) + " ")) + ": ";
    }
};

TEST_F(TextLimits, EveryPlaceAtItsLimitAndOnePast) {
    const std::vector<TextLimit>& rLimits = GameResources().aTextLimits;
    ASSERT_FALSE(rLimits.empty());
    for (const TextLimit& rLimit : rLimits) {
        for (uint16_t nId : {rLimit.nFirstId, rLimit.nLastId}) {
            const std::string aWhere = rLimit.aPlace + " (id " + std::to_string(nId) + ")";
            const std::string aAt = Letters(rLimit.nMaxChars);
            ASSERT_GT(aAt.size(), rLimit.nMaxChars) << "the text at the limit must be longer in bytes";
            EXPECT_EQ(OpenWith(nId, aAt), std::vector<std::string>{})
                << aWhere << ": " << rLimit.nMaxChars << " characters (" << aAt.size()
                << " bytes) must be accepted";
            EXPECT_EQ(OpenWith(nId, Letters(rLimit.nMaxChars + 1)),
                      std::vector<std::string>{LineOfId(nId) + "text too long for " + rLimit.aPlace + ": " +
                                               std::to_string(rLimit.nMaxChars + 1) +
                                               " characters, at most " + std::to_string(rLimit.nMaxChars) +
                                               " (id " + std::to_string(nId) + ")"})
                << aWhere << ": one character past the limit";
            // Lines: the most the place shows is accepted, one more refused; a line break is a character.
            EXPECT_EQ(OpenWith(nId, Lines(rLimit.nMaxLines)), std::vector<std::string>{})
                << aWhere << ": " << rLimit.nMaxLines << " lines must be accepted";
            EXPECT_EQ(OpenWith(nId, Lines(rLimit.nMaxLines + 1)),
                      std::vector<std::string>{LineOfId(nId) + "text has too many lines for " +
                                               rLimit.aPlace + ": " + std::to_string(rLimit.nMaxLines + 1) +
                                               ", at most " + std::to_string(rLimit.nMaxLines) + " (id " +
                                               std::to_string(nId) + ")"})
                << aWhere << ": one line past the limit";
        }
    }
}

// The places cover every text the game shows: the id just past a place's range is another place's, with
// its own limit, and no text id goes unbounded.
TEST_F(TextLimits, EveryTextIdHasAPlace) {
    for (uint16_t nId : GameResources().aStringIds) {
        size_t nPlaces = 0;
        for (const TextLimit& r : GameResources().aTextLimits)
            nPlaces += nId >= r.nFirstId && nId <= r.nLastId;
        EXPECT_EQ(nPlaces, 1u) << "text id " << nId << " is in " << nPlaces << " places";
    }
}

// A line break counts as a character too: a one-line place's limit holds for a text with one, which is
// refused for its lines and not for its length.
TEST_F(TextLimits, ALineBreakIsACharacterOfTheText) {
    // The story (7002) holds 600 characters in 12 lines: 599 letters and one line break are 600.
    const std::string aText = Letters(300) + "\\n" + Letters(299);
    EXPECT_EQ(OpenWith(7002, aText), std::vector<std::string>{});
    EXPECT_EQ(
        OpenWith(7002, Letters(300) + "\\n" + Letters(300)),
        std::vector<std::string>{LineOfId(7002) +
                                 "text too long for a pilot's story: 601 characters, at most 600 (id 7002)"});
}

} // namespace
