// The loop's journal: a game recorded on one backend plays back on another to the same pictures, and
// a journal that does not fit the game stops playback with one line naming the turn.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestResources.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/LevelTables.h"
#include "game/MyWindow.h"
#include "journal/Journal.h"
#include "media/FontRaster.h"
#include "objects/Fighter.h"
#include "objects/Gegner.h"
#include "objects/Wall.h"
#include "toolkit/Application.h"
#include "toolkit/KeyEvent.h"

namespace {

// What a game came to: the figures the status bar shows and the game window's picture.
struct Outcome {
    int32_t nScore = -1, nLives = -1, nLevel = -1;
    uint64_t nPicture = 0;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& r, const Outcome& o) {
    return r << "score " << o.nScore << ", lives " << o.nLives << ", level " << o.nLevel << ", picture "
             << std::hex << o.nPicture << std::dec;
}

Outcome OutcomeOf(const MyWindow& rWin) {
    return {rWin.nScore, rWin.nLives, rWin.nLevel, PictureChecksum(rWin)};
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        aDir = std::filesystem::temp_directory_path() / ("quorvan-replay-" + std::to_string(getpid()));
        std::filesystem::create_directories(aDir);
        aJournal = (aDir / "game.journal").string();
    }
    void TearDown() override {
        Application::SetBackend(nullptr);
        Application::ResetQuit();
        std::filesystem::remove_all(aDir);
    }

    // Plays nMs of a game with a player who picks keys, clicks and pauses at random (seeded), on a
    // headless backend whose clock starts at nTimeOfDay, and records it. With pCopy: after nCopyAtMs of
    // the random player, the journal so far is also written ended to *pCopy, and *pCopyOutcome is what
    // the game came to then.
    Outcome Record(uint32_t nSeed, uint32_t nMs, int32_t nTimeOfDay = 12 * 3600 * 1000,
                   const std::string* pCopy = nullptr, uint32_t nCopyAtMs = 0,
                   Outcome* pCopyOutcome = nullptr) {
        HeadlessBackend aInner(nTimeOfDay);
        std::string aError;
        std::unique_ptr<Recording> pRec =
            Recording::Start(aInner, aJournal, {"test build", "test pack", "en", ""}, aError);
        EXPECT_TRUE(pRec) << aError;
        if (!pRec)
            return {};
        Application::SetBackend(&pRec->GetBackend());
        Application::ResetQuit();
        // A program starts with no generated level kept.
        std::fill(std::begin(levelpuf), std::end(levelpuf), uint16_t(0));
        MyWindow* pWin = new MyWindow(nullptr, new TestResMgr(nullptr));
        pWin->nLevel = mnStartLevel;
        pWin->Show(TRUE);
        // Into play: a pilot, Return on its box, the second screen.
        aInner.QueueWait(1);
        aInner.QueueClick(pWin, Point(70, 220));
        aInner.QueueWait(5);
        aInner.QueueKey(KEY_RETURN);
        aInner.QueueWait(5);
        aInner.QueueClick(pWin, Point(320, 240));
        std::mt19937 aRandom(nSeed);
        const uint16_t aKeys[] = {KEY_LEFT,   KEY_RIGHT, KEY_SPACE, KEY_SPACE,
                                  KEY_RETURN, KEY_P,     KEY_L,     KEY_ADD};
        for (uint32_t nAt = 0; nAt < nMs;) {
            if (pCopy && nAt >= nCopyAtMs) {
                aInner.RunSteps();
                *pCopyOutcome = OutcomeOf(*pWin);
                EXPECT_TRUE(pRec->WriteEndedCopy(*pCopy, aError)) << aError;
                pCopy = nullptr;
            }
            const uint32_t nWait = 1 + aRandom() % 120;
            aInner.QueueWait(nWait);
            nAt += nWait;
            const uint32_t nWhat = aRandom() % 10;
            if (nWhat < 8)
                aInner.QueueKey(aRandom() % 300 == 0 ? (aRandom() % 2 ? KEY_P : KEY_L)
                                                     : aKeys[aRandom() % std::size(aKeys)]);
            else if (nWhat == 8)
                aInner.QueueMouseMove(pWin, Point(int32_t(aRandom() % 640), int32_t(aRandom() % 480)));
            else
                aInner.QueueClick(pWin, Point(int32_t(aRandom() % 640), int32_t(aRandom() % 480)));
        }
        aInner.RunSteps();
        const Outcome aOutcome = OutcomeOf(*pWin);
        EXPECT_TRUE(pRec->Finish(aError)) << aError;
        delete pWin;
        Application::SetBackend(nullptr);
        return aOutcome;
    }

    // Plays the journal back as fast as it can on a fresh headless backend whose own clock starts at
    // another time of day; rMessage receives what playback said.
    // pNote: what the playback says of its pictures (empty where it compares them).
    bool Play(Outcome& rOutcome, std::string& rMessage, uint64_t* pTurns = nullptr,
              std::string* pNote = nullptr) {
        HeadlessBackend aInner(3 * 3600 * 1000);
        std::unique_ptr<Playback> pPlay =
            Playback::Open(aInner, aJournal, PlaybackPace::AsFastAsPossible, rMessage);
        if (!pPlay)
            return false;
        if (pNote)
            *pNote = pPlay->GetPictureNote();
        Application::SetBackend(&pPlay->GetBackend());
        Application::ResetQuit();
        // A program starts with no generated level kept.
        std::fill(std::begin(levelpuf), std::end(levelpuf), uint16_t(0));
        MyWindow* pWin = new MyWindow(nullptr, new TestResMgr(nullptr));
        pWin->nLevel = mnStartLevel;
        const uint64_t nSerial = pWin->GetSerial();
        pWin->Show(TRUE);
        Application::Execute();
        if (Application::IsAlive(nSerial))
            rOutcome = OutcomeOf(*pWin);
        const bool bOk = pPlay->Finish(rMessage);
        if (pTurns)
            *pTurns = pPlay->GetTurns();
        if (Application::IsAlive(nSerial))
            delete pWin;
        Application::SetBackend(nullptr);
        return bOk;
    }

    std::vector<std::string> ReadLines() {
        std::ifstream aIn(aJournal);
        std::vector<std::string> aLines;
        for (std::string s; std::getline(aIn, s);)
            aLines.push_back(s);
        return aLines;
    }
    void WriteLines(const std::vector<std::string>& rLines) {
        std::ofstream aOut(aJournal, std::ios::trunc);
        for (const std::string& s : rLines)
            aOut << s << '\n';
    }

    std::filesystem::path aDir;
    std::string aJournal;
    // The level the game starts at, set in the recording and in the playback alike.
    int32_t mnStartLevel = 1;
};

TEST_F(ReplayTest, ARecordedGamePlaysBackToTheSameOutcomeOnAnotherClock) {
    for (uint32_t nSeed : {1u, 7u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        const Outcome aRecorded = Record(nSeed, 60000);
        ASSERT_TRUE(aRecorded.nScore > 0 && aRecorded.nLives < 3)
            << "the random player should have scored and lost a ship (a box answered): " << aRecorded;
        Outcome aPlayed;
        std::string aMessage;
        EXPECT_TRUE(Play(aPlayed, aMessage)) << aMessage;
        EXPECT_EQ(aPlayed, aRecorded);
    }
}

TEST_F(ReplayTest, AGeneratedLevelPlaysBackWithTheLayoutItsRecordingDrewFromItsTimeOfDay) {
    // From level 20 on the layout is drawn at random, seeded by the time of day: played back on a clock
    // at another time, the journal's readings give the recorded layout.
    mnStartLevel = 20;
    std::vector<std::vector<uint16_t>> aLayouts;
    for (int32_t nTimeOfDay : {9 * 3600 * 1000 + 123, 21 * 3600 * 1000 + 4567}) {
        SCOPED_TRACE("time of day " + std::to_string(nTimeOfDay));
        const Outcome aRecorded = Record(17, 20000, nTimeOfDay);
        const std::vector<uint16_t> aLayout(std::begin(levelpuf), std::end(levelpuf));
        ASSERT_GE(aLayout[0], 20) << "a generated level was played";
        size_t nReadings = 0;
        for (const std::string& s : ReadLines())
            nReadings += s.rfind("o ", 0) == 0;
        EXPECT_GT(nReadings, 0u) << "the journal holds the time of day read";
        Outcome aPlayed;
        std::string aMessage;
        EXPECT_TRUE(Play(aPlayed, aMessage)) << aMessage;
        EXPECT_EQ(aPlayed, aRecorded);
        EXPECT_EQ(std::vector<uint16_t>(std::begin(levelpuf), std::end(levelpuf)), aLayout)
            << "playback generated the recorded layout";
        aLayouts.push_back(aLayout);
    }
    EXPECT_NE(aLayouts[0], aLayouts[1]) << "two times of day draw two layouts";
}

TEST_F(ReplayTest, AnEndedCopyTakenInPlayPlaysBackToItsMomentWhileTheRecordingGoesOn) {
    const std::string aCopy = (aDir / "copy.journal").string();
    Outcome aAtCopy;
    const Outcome aRecorded = Record(11, 40000, 12 * 3600 * 1000, &aCopy, 15000, &aAtCopy);
    ASSERT_NE(aAtCopy.nPicture, 0u) << "the copy was not taken";
    ASSERT_NE(aAtCopy, aRecorded) << "the game should have gone on after the copy";
    Outcome aPlayed;
    std::string aMessage;
    EXPECT_TRUE(Play(aPlayed, aMessage)) << "the whole recording: " << aMessage;
    EXPECT_EQ(aPlayed, aRecorded);
    const std::string aWhole = aJournal;
    aJournal = aCopy;
    Outcome aCopyPlayed;
    EXPECT_TRUE(Play(aCopyPlayed, aMessage)) << "the copy: " << aMessage;
    EXPECT_EQ(aCopyPlayed, aAtCopy);
    // The copy is the recording's first part, then its checksum and end mark.
    std::vector<std::string> aCopyLines = ReadLines();
    aJournal = aWhole;
    const std::vector<std::string> aLines = ReadLines();
    ASSERT_GE(aCopyLines.size(), 2u);
    ASSERT_EQ(aCopyLines.back().rfind("end ", 0), 0u) << aCopyLines.back();
    ASSERT_EQ(aCopyLines[aCopyLines.size() - 2].rfind("s ", 0), 0u) << aCopyLines[aCopyLines.size() - 2];
    aCopyLines.resize(aCopyLines.size() - 2);
    ASSERT_LT(aCopyLines.size(), aLines.size());
    EXPECT_TRUE(std::equal(aCopyLines.begin(), aCopyLines.end(), aLines.begin()));
}

TEST_F(ReplayTest, TheJournalNotesTheGameWindowsChecksumEverySecondOfTheLoopsClock) {
    Record(3, 20000);
    const std::vector<std::string> aLines = ReadLines();
    uint64_t nClock = 0;
    std::vector<uint64_t> aSumAt;
    for (const std::string& s : aLines) {
        if (s.rfind("t ", 0) == 0)
            nClock += std::stoull(s.substr(2));
        if (s.rfind("s ", 0) == 0)
            aSumAt.push_back(nClock);
    }
    // The first turn that starts a second or more after the last checksum notes the next; the last
    // one is the end's, whenever that comes.
    for (size_t i = 1; i + 1 < aSumAt.size(); ++i) {
        EXPECT_GE(aSumAt[i] - aSumAt[i - 1], 1000u) << "checksum " << i << " at " << aSumAt[i] << " ms";
        EXPECT_LT(aSumAt[i] - aSumAt[i - 1], 1200u) << "checksum " << i << " at " << aSumAt[i] << " ms";
    }
    const size_t nSums = aSumAt.size();
    EXPECT_GE(nSums, 19u) << "about one a second over 20 s, and one at the end";
    EXPECT_LE(nSums, 22u);
    ASSERT_FALSE(aLines.empty());
    EXPECT_EQ(aLines.back().rfind("end ", 0), 0u) << "the last line is the end mark: " << aLines.back();
}

TEST_F(ReplayTest, AChangedEventStopsPlaybackAtTheFirstChecksumAfterIt) {
    Record(5, 30000);
    std::vector<std::string> aLines = ReadLines();
    // Turn every move of the ship to the right into a move to the left, from the middle of the game on.
    size_t nChanged = 0;
    for (size_t i = aLines.size() / 2; i < aLines.size(); ++i) {
        const std::string aRight = "k 0 " + std::to_string(KEY_RIGHT) + " 0";
        if (aLines[i] == aRight) {
            aLines[i] = "k 0 " + std::to_string(KEY_LEFT) + " 0";
            ++nChanged;
        }
    }
    ASSERT_GT(nChanged, 0u);
    WriteLines(aLines);
    Outcome aPlayed;
    std::string aMessage;
    EXPECT_FALSE(Play(aPlayed, aMessage));
    EXPECT_NE(aMessage.find(": turn "), std::string::npos) << aMessage;
    EXPECT_NE(aMessage.find("differs from the recording"), std::string::npos) << aMessage;
}

// A checksum record's turn and a copy of it with its state (part 2) or picture (part 3) changed.
std::string AlterChecksum(const std::string& rLine, size_t nPart) {
    std::istringstream aIn(rLine);
    std::vector<std::string> aFields;
    for (std::string f; aIn >> f;)
        aFields.push_back(f);
    std::string& rHex = aFields.at(nPart);
    rHex.back() = rHex.back() == '0' ? '1' : '0';
    return aFields[0] + " " + aFields[1] + " " + aFields[2] + " " + aFields[3];
}

TEST_F(ReplayTest, AJournalOfAnotherTextRasteriserIsCheckedByItsStateAlone) {
    const Outcome aRecorded = Record(13, 20000);
    const std::vector<std::string> aGood = ReadLines();
    ASSERT_GT(aGood.size(), 6u);
    ASSERT_EQ(aGood[4], "text " + FontRaster::Identity()) << "the header names this build's rasteriser";
    std::vector<size_t> aSums;
    for (size_t i = 0; i < aGood.size(); ++i)
        if (aGood[i].rfind("s ", 0) == 0)
            aSums.push_back(i);
    ASSERT_GE(aSums.size(), 10u);
    // A checksum in the middle of the game: a changed one stops playback after its turn.
    const size_t nAt = aSums[aSums.size() / 2];
    const std::string aTurn = aGood[nAt].substr(2, aGood[nAt].find(' ', 2) - 2);
    const struct {
        const char* pWhat;
        bool bOtherText;      // the header names another rasteriser
        bool bAllPictures;    // every picture checksum changed
        size_t nAlterPart;    // 0: none; 2: the state, 3: the picture of the middle checksum
        const char* pStopped; // "" when it plays to its end
    } aCases[] = {
        {"same rasteriser, as recorded", false, false, 0, ""},
        {"same rasteriser, a picture changed", false, false, 3, "the game window's picture differs"},
        {"same rasteriser, a state changed", false, false, 2, "the game's state differs"},
        {"other rasteriser, as recorded", true, false, 0, ""},
        {"other rasteriser, every picture changed", true, true, 0, ""},
        {"other rasteriser, a state changed", true, true, 2, "the game's state differs"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pWhat);
        std::vector<std::string> aLines = aGood;
        if (c.bOtherText)
            aLines[4] = "text another rasteriser 1.0";
        if (c.bAllPictures)
            for (size_t i : aSums)
                aLines[i] = AlterChecksum(aLines[i], 3);
        if (c.nAlterPart)
            aLines[nAt] = AlterChecksum(aLines[nAt], c.nAlterPart);
        WriteLines(aLines);
        Outcome aPlayed;
        std::string aMessage, aNote;
        uint64_t nTurns = 0;
        const bool bOk = Play(aPlayed, aMessage, &nTurns, &aNote);
        if (c.bOtherText) {
            EXPECT_EQ(aNote, aJournal +
                                 ": its text was drawn by another rasteriser 1.0, this build draws it with " +
                                 FontRaster::Identity() +
                                 ": the game's state is checked, its pictures are not compared");
        } else {
            EXPECT_EQ(aNote, "");
        }
        if (!*c.pStopped) {
            EXPECT_TRUE(bOk) << aMessage;
            EXPECT_EQ(aPlayed.nScore, aRecorded.nScore);
            EXPECT_EQ(aPlayed.nLevel, aRecorded.nLevel);
            EXPECT_EQ(aPlayed.nLives, aRecorded.nLives);
            continue;
        }
        EXPECT_FALSE(bOk);
        EXPECT_NE(aMessage.find(": turn " + aTurn + " ("), std::string::npos) << aMessage;
        EXPECT_NE(aMessage.find(c.pStopped), std::string::npos) << aMessage;
        EXPECT_EQ(std::to_string(nTurns), aTurn) << "playback stops at the changed checksum's turn";
    }
}

TEST_F(ReplayTest, TheStateChecksumFollowsTheFiguresAndEveryListsRecords) {
    HeadlessBackend aInner;
    Application::SetBackend(&aInner);
    MyWindow* pWin = new MyWindow(nullptr, new TestResMgr(nullptr));
    pWin->Show(TRUE);
    pWin->nLevel = 20;
    pWin->InitLevel();
    ASSERT_GT(pWin->pGegner->Count(), 0u);
    ASSERT_GT(pWin->pWall->Count(), 0u);
    const uint64_t nBase = StateChecksum();
    const struct {
        const char* pWhat;
        int32_t* pValue;
    } aCases[] = {
        {"score", &pWin->nScore},
        {"lives", &pWin->nLives},
        {"level", &pWin->nLevel},
        {"an enemy's x", &pWin->pGegner->GetEntry(pWin->pGegner->Count() - 1)->aPos.X()},
        {"an enemy's hits", &pWin->pGegner->GetEntry(0)->nHits},
        {"a wall block's stage", &pWin->pWall->GetEntry(0)->nStage},
        {"the ship's x", &pWin->pFighter->aPos.X()},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pWhat);
        const int32_t nWas = *c.pValue;
        *c.pValue = nWas + 1;
        EXPECT_NE(StateChecksum(), nBase);
        *c.pValue = nWas;
        EXPECT_EQ(StateChecksum(), nBase);
    }
    // The generated level kept for a replay after a lost life counts too.
    const uint16_t nKept = levelpuf[2];
    levelpuf[2] = uint16_t(nKept + 1);
    EXPECT_NE(StateChecksum(), nBase);
    levelpuf[2] = nKept;
    EXPECT_EQ(StateChecksum(), nBase);
    delete pWin;
    Application::SetBackend(nullptr);
}

TEST_F(ReplayTest, AJournalCutShortPlaysUpToWhereItStopsAndSaysSo) {
    Record(9, 20000);
    std::vector<std::string> aLines = ReadLines();
    const size_t nAll = aLines.size();
    aLines.resize(nAll / 2);
    WriteLines(aLines);
    // And half a line more, as a kill in the middle of a write leaves it.
    { std::ofstream(aJournal, std::ios::app) << "t 1"; }
    Outcome aPlayed;
    std::string aMessage;
    uint64_t nTurns = 0;
    EXPECT_FALSE(Play(aPlayed, aMessage, &nTurns));
    EXPECT_NE(aMessage.find("cut short"), std::string::npos) << aMessage;
    size_t nRecordedTurns = 0;
    for (const std::string& s : aLines)
        nRecordedTurns += s.rfind("t ", 0) == 0;
    EXPECT_EQ(nTurns, nRecordedTurns) << "every whole turn before the cut plays";
}

TEST_F(ReplayTest, BrokenJournalsAreRefusedWithTheirLine) {
    Record(11, 2000);
    const std::vector<std::string> aGood = ReadLines();
    ASSERT_GT(aGood.size(), 8u);
    const struct {
        const char* pWhat;
        size_t nLine;          // 1-based line to replace
        std::string aText;     // its new text
        const char* pExpected; // in the message
    } aCases[] = {
        {"another format", 1, "quorvan-journal 3", ":1: not a journal of this program"},
        {"the older format", 1, "quorvan-journal 1",
         ":1: a journal of the older format 1, which this program no longer plays"},
        {"no build line", 2, "bild x", ":2: expected 'build ...'"},
        {"no rasteriser line", 5, "clock 0", ":5: expected 'text ...'"},
        {"a bad clock", 6, "clock soon", ":6: bad clock"},
        {"an unknown record", 8, "z 1 2", ":8: expected a turn"},
        {"a turn without its time", 7, "t", ":7: expected a turn"},
        {"a key without its code", 8, "k 0", ":8: event 'k' needs 3 numbers"},
        {"a key code past 16 bits", 8, "k 0 65536 0", ":8: bad key"},
        {"a last key code", 8, "k 0 65535 0", ""},
        {"a window number that is not one", 8, "k x 1 0", ":8: bad window number"},
        {"two blanks", 8, "k 0  1 0", ":8: broken line"},
        // A checksum of the format before (the picture's alone), and one with a broken state part.
        {"a checksum without its state", 8, "s 1 0123456789abcdef", ":8: expected a turn"},
        {"a checksum whose state is not hex", 8, "s 1 x 0123456789abcdef", ":8: bad checksum record"},
        {"a line too long", 8, "t " + std::string(300, '1'), ":8: line longer than 256 bytes"},
        // The length at both sides: 256 bytes are read whole (and refused for what they say), 257 are not.
        {"a line of exactly 256 bytes", 8, "z" + std::string(255, 'x'), ":8: expected a turn"},
        {"a line of 257 bytes", 8, "z" + std::string(256, 'x'), ":8: line longer than 256 bytes"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pWhat);
        // The recorded header, then a turn of its own on line 7 and the case's line 8 after it.
        std::vector<std::string> aLines(aGood.begin(), aGood.begin() + 6);
        aLines.push_back("t 0");
        aLines.push_back("k 0 1284 0");
        aLines[c.nLine - 1] = c.aText;
        WriteLines(aLines);
        Outcome aPlayed;
        std::string aMessage;
        const bool bOk = Play(aPlayed, aMessage);
        EXPECT_FALSE(bOk);
        EXPECT_EQ(aMessage.find('\n'), std::string::npos) << "one line: " << aMessage;
        if (!*c.pExpected) {
            // A line that is right: playback goes on past it, to the end of this short journal.
            EXPECT_NE(aMessage.find("cut short"), std::string::npos) << aMessage;
            continue;
        }
        EXPECT_EQ(aMessage.rfind(aJournal + c.pExpected, 0), 0u) << aMessage;
    }
}

TEST_F(ReplayTest, ARecordingIsWrittenOnlyToARegularFileNeverThroughALink) {
    HeadlessBackend aInner;
    const std::string aTarget = (aDir / "target").string();
    { std::ofstream(aTarget) << "keep"; }
    const std::string aLink = (aDir / "link").string();
    ASSERT_EQ(symlink(aTarget.c_str(), aLink.c_str()), 0);
    const std::string aFifo = (aDir / "fifo").string();
    ASSERT_EQ(mkfifo(aFifo.c_str(), 0600), 0);
    const struct {
        std::string aPath;
        const char* pExpected;
    } aCases[] = {
        {aLink, "cannot write the journal"},
        {aFifo, "cannot write the journal"},
        {(aDir / "no-such-folder" / "x").string(), "cannot write the journal"},
        {aDir.string(), "cannot write the journal"},
    };
    for (const auto& c : aCases) {
        std::string aError;
        EXPECT_FALSE(Recording::Start(aInner, c.aPath, {"b", "p", "en", ""}, aError)) << c.aPath;
        EXPECT_NE(aError.find(c.pExpected), std::string::npos) << aError;
    }
    std::ifstream aIn(aTarget);
    std::string aKept;
    aIn >> aKept;
    EXPECT_EQ(aKept, "keep") << "the link's target is untouched";
}

} // namespace
