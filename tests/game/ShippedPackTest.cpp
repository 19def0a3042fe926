// The game with the shipped resource pack: real pictures, real sizes, real texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestResources.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/MyWindow.h"
#include "media/PngCodec.h"
#include "objects/Fighter.h"
#include "objects/SoundIds.h"
#include "support/HeadlessGame.h"
#include "support/ToolkitPrint.h"
#include "toolkit/Application.h"
#include "toolkit/Bitmap.h"
#include "toolkit/MessBox.h"

TEST(ShippedPack, IdleShipIsBombedAndTheLostLifeIsReportedInThePacksWords) {
    std::string aError;
    std::unique_ptr<ResMgr> pMgr = OpenGamePack(QUORVAN_PACK_DIR, "en", aError);
    ASSERT_NE(pMgr, nullptr) << aError;
    const std::string aLostPre = *pMgr->FindString(7019), aLostPost = *pMgr->FindString(7020);
    const std::string aCaption = *pMgr->FindString(7007) + " 1";

    Recorder aRecorder;
    HeadlessGame aGame(&aRecorder);
    HeadlessBackend& aBackend = aGame.Backend();
    aRecorder.pBackend = &aBackend;
    MyWindow* pWin = aGame.Open(new MyWindow(nullptr, pMgr.release()));

    aGame.StartPlay();
    aBackend.Advance(3000);
    EXPECT_EQ(aRecorder.TextsOf(aCaption).size(), 3u);
    EXPECT_EQ(pWin->pFighter->aPos.Y(), 480 - pWin->pFighter->aSize.Height() - 10);

    // Standing still, the ship draws aimed bombs after 50 frames; wait for the first lost life.
    aRecorder.aBoxes.clear();
    for (int i = 0; i < 60000 && aRecorder.aBoxes.empty(); i += 100) {
        aBackend.QueueWait(100);
        aBackend.QueueCall([] {
            if (MessBox* pBox = MessBox::GetExecuting())
                pBox->EndDialog(RET_OK);
        });
        aBackend.RunSteps();
    }
    ASSERT_EQ(aRecorder.aBoxes.size(), 1u) << "no message within a minute of play";
    EXPECT_EQ(aRecorder.aBoxes[0].aText, aLostPre + "2" + aLostPost);
    EXPECT_FALSE(Application::IsQuitting());
    EXPECT_EQ(pWin->nLives, 2);
    EXPECT_EQ(pWin->nLevel, 1);
}

namespace {

// Every text the game shows in a message box, put together as the game does, with numbers of the
// widths a game reaches.
std::vector<std::string> BoxTexts(const ResMgr& rMgr) {
    auto Text = [&](uint16_t nId) {
        return *rMgr.FindString(nId);
    };
    std::vector<std::string> aTexts;
    for (uint16_t nId = 7002; nId <= 7006; ++nId)
        aTexts.push_back(Text(nId));
    for (const char* pLevel : {"1", "10", "100", "1000"})
        aTexts.push_back(Text(7017) + pLevel + Text(7018));
    for (const char* pLives : {"0", "1", "12"})
        aTexts.push_back(Text(7019) + pLives + Text(7020));
    aTexts.push_back(Text(7021));
    for (const char* pScore : {"50", "123450", "12345670"})
        aTexts.push_back(Text(7022) + pScore + Text(7023) + "25" + Text(7024));
    return aTexts;
}

class ShippedBoxes : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedBoxes, NoLineOfABoxHoldsASingleWordOfALongerSentence) {
    std::string aError;
    std::unique_ptr<ResMgr> pMgr = OpenGamePack(QUORVAN_PACK_DIR, GetParam(), aError);
    ASSERT_NE(pMgr, nullptr) << aError;
    Recorder aRecorder;
    HeadlessGame aGame(&aRecorder);
    HeadlessBackend& aBackend = aGame.Backend();

    for (const std::string& rText : BoxTexts(*pMgr)) {
        aRecorder.aTexts.clear();
        MessBox aBox(nullptr, WB_OK, String(*pMgr->FindString(7001)), String(rText));
        aBackend.QueueWait(10);
        aBackend.QueueOk();
        aBox.Execute();
        // The lines of the box's first paint, up to its button's label, and the paragraphs of its text.
        std::vector<std::string> aLines, aParagraphs;
        for (const Recorder::Text& r : aRecorder.aTexts) {
            if (r.aClass != "MessBox")
                continue;
            if (r.aText == "OK")
                break;
            aLines.push_back(r.aText);
        }
        for (size_t nStart = 0;;) {
            const size_t nEnd = rText.find('\n', nStart);
            aParagraphs.push_back(rText.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart));
            if (nEnd == std::string::npos)
                break;
            nStart = nEnd + 1;
        }
        ASSERT_GE(aLines.size(), aParagraphs.size()) << "\"" << rText << "\": the box drew too few lines";
        for (const std::string& rLine : aLines) {
            const bool bWholeParagraph =
                std::find(aParagraphs.begin(), aParagraphs.end(), rLine) != aParagraphs.end();
            EXPECT_TRUE(bWholeParagraph || rLine.find(' ') != std::string::npos)
                << "\"" << rText << "\" wraps \"" << rLine << "\" alone onto a line";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedBoxes, ::testing::Values("en", "de"));

} // namespace

TEST(ShippedPack, CarriesEverySoundOfTheGameAsTheSynthesiserMakesThem) {
    std::string aError;
    std::unique_ptr<ResMgr> pMgr = OpenGamePack(QUORVAN_PACK_DIR, "en", aError);
    ASSERT_NE(pMgr, nullptr) << aError;
    EXPECT_EQ(pMgr->GetSounds().size(), snd::ALL.size());
    for (uint16_t nId : snd::ALL) {
        const Sound* pSound = pMgr->FindSound(nId);
        ASSERT_NE(pSound, nullptr) << "id " << nId;
        EXPECT_EQ(pSound->nRate, 44100) << "id " << nId;
        EXPECT_EQ(pSound->nChannels, 1) << "id " << nId;
        // Short enough to sit among the frames of play; the game over tune is the longest.
        EXPECT_GT(pSound->Milliseconds(), 30) << "id " << nId;
        EXPECT_LE(pSound->Milliseconds(), 2500) << "id " << nId;
    }
}

namespace {

// Strings, not pointers, so that the test's name and its printed value are the same in every build.
class ShippedIntro : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

// The second intro screen shows the picture of the player's language: the German one says so in German.
TEST_P(ShippedIntro, SecondScreenShowsThePictureOfTheLanguage) {
    const std::string aLang = GetParam().first, aFile = GetParam().second;
    std::string aError;
    std::unique_ptr<ResMgr> pMgr = OpenGamePack(QUORVAN_PACK_DIR, aLang, aError);
    ASSERT_NE(pMgr, nullptr) << aError;
    Bitmap aWant, aOther;
    ASSERT_TRUE(png::DecodeFile(std::string(QUORVAN_PACK_DIR) + "/" + aFile, aWant, aError)) << aError;
    const char* pOtherFile = aFile == "intro.png" ? "intro-de.png" : "intro.png";
    ASSERT_TRUE(png::DecodeFile(std::string(QUORVAN_PACK_DIR) + "/" + pOtherFile, aOther, aError)) << aError;
    ASSERT_EQ(aWant.GetSizePixel(), aOther.GetSizePixel());
    ASSERT_NE(aWant.GetPixels(), aOther.GetPixels()) << "the two pictures should differ";

    HeadlessGame aGame;
    HeadlessBackend& aBackend = aGame.Backend();
    MyWindow* pWin = aGame.Open(new MyWindow(nullptr, pMgr.release()));
    aBackend.QueueClick(pWin, Point(70, 220));
    aBackend.QueueWait(1);
    aBackend.QueueOk();
    aBackend.QueueWait(10);
    aBackend.RunSteps();
    ASSERT_EQ(pWin->nScreen, 2);
    // Drawn at (19, 147) on white; its own white is transparent, which shows the same white.
    int nWrong = 0;
    const Size aSize = aWant.GetSizePixel();
    for (int32_t y = 0; y < aSize.Height(); ++y)
        for (int32_t x = 0; x < aSize.Width(); ++x)
            nWrong += pWin->GetPixel(Point(19 + x, 147 + y)) != aWant.GetPixel(x, y);
    EXPECT_EQ(nWrong, 0) << "pixels of the second screen that differ from " << aFile << " with --lang "
                         << aLang;
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedIntro,
                         ::testing::Values(std::make_pair(std::string("en"), std::string("intro.png")),
                                           std::make_pair(std::string("de"), std::string("intro-de.png"))),
                         [](const auto& rInfo) { return rInfo.param.first; });

} // namespace

namespace {

int32_t Peak(const Sound& rSound) {
    int32_t nPeak = 0;
    for (int16_t n : rSound.Samples())
        nPeak = std::max(nPeak, std::abs(int32_t(n)));
    return nPeak;
}

} // namespace

// The sounds of firing from behind cover keep their balance: a wall hit, heard with nearly every
// rocket then, is no louder at its peak than the rocket; and the tunes around a lost ship (its own and
// the next level's three caption notes) are no longer than they were when that was set (ms).
TEST(ShippedPack, AWallHitIsNoLouderThanTheRocketAndTheLostShipsTunesKeepTheirLength) {
    std::string aError;
    std::unique_ptr<ResMgr> pMgr = OpenGamePack(QUORVAN_PACK_DIR, "en", aError);
    ASSERT_NE(pMgr, nullptr) << aError;
    const Sound* pWall = pMgr->FindSound(snd::WALL_HIT);
    const Sound* pRocket = pMgr->FindSound(snd::ROCKET_FIRED);
    ASSERT_TRUE(pWall && pRocket);
    EXPECT_LE(Peak(*pWall), Peak(*pRocket))
        << "wall hit peak " << Peak(*pWall) << ", rocket " << Peak(*pRocket);
    const struct {
        uint16_t nId;
        int64_t nMostMs;
    } kTunes[] = {{snd::SHIP_LOST, 960},
                  {snd::CAPTION_STEP, 260},
                  {uint16_t(snd::CAPTION_STEP + 1), 260},
                  {uint16_t(snd::CAPTION_STEP + 2), 420}};
    for (const auto& c : kTunes) {
        const Sound* pSound = pMgr->FindSound(c.nId);
        ASSERT_NE(pSound, nullptr) << "id " << c.nId;
        EXPECT_LE(pSound->Milliseconds(), c.nMostMs) << "id " << c.nId;
    }
}
