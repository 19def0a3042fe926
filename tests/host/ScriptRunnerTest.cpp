// The script runner on the headless backend with a small fake game window: the exact log of a run, the
// errors that stop one, and shots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "backend/headless/HeadlessBackend.h"
#include "host/ScriptRunner.h"
#include "media/PngCodec.h"
#include "support/ToolkitPrint.h"
#include "tests/host/FakeGame.h"
#include "toolkit/Application.h"
#include "toolkit/Bitmap.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/ResMgr.h"

namespace {

// Outcome of one run, copied out before the runner and the windows are destroyed. nStatus stays -1
// until Finish has answered, so a run that never got that far cannot pass for a status of 0 or 2.
struct RunResult {
    int nStatus = -1;
    std::string aLog;
    std::string aError;
    bool bWindowLeft = false;
};

// Runs rText as a script against a fresh fake game window, as the program does.
RunResult RunScript(const std::string& rText, bool bTrace = false, const std::string& rOutDir = ".") {
    RunResult aResult;
    Script aScript;
    std::string aError;
    EXPECT_TRUE(ParseScript("t.script", rText, aScript, aError)) << aError;
    char* pBuf = nullptr;
    size_t nLen = 0;
    // open_memstream makes pBuf and nLen valid only after a flush or close, so both are read after
    // fclose. The buffer then belongs to this function, which has to free it.
    FILE* pLog = open_memstream(&pBuf, &nLen);
    {
        // The scope destroys the runner before its log stream is closed, and the runner before the
        // backend it refers to, as locals go in reverse order.
        HeadlessBackend aBackend;
        ScriptRunner aRunner(aBackend, aScript, rOutDir, bTrace, pLog);
        // Application keeps both pointers globally. They are set before the window is built and
        // cleared before the objects end, or the next run would start with dangling pointers.
        Application::SetBackend(&aBackend);
        Application::SetObserver(&aRunner);
        ResMgr* pMgr = new ResMgr;
        pMgr->AddString(7001, "Fake \"Title\"");
        new FakeGameWindow(nullptr, pMgr);
        aRunner.Begin();
        Application::Execute();
        aResult.nStatus = aRunner.Finish();
        aResult.aError = aRunner.GetError();
        Application::SetObserver(nullptr);
        aResult.bWindowLeft = !Application::GetTopLevelWindows().empty();
        // The loop ends only because deleting a window takes it off the top-level list. The
        // observer is already detached here, so the runner does not see this cleanup, while the
        // backend is still in place for the destructors.
        while (!Application::GetTopLevelWindows().empty())
            delete Application::GetTopLevelWindows().front();
        Application::SetBackend(nullptr);
        Application::ResetQuit();
    }
    std::fclose(pLog);
    aResult.aLog.assign(pBuf, nLen);
    std::free(pBuf);
    return aResult;
}

TEST(ScriptRunner, LogsTitlesPointersAndBoxesAtTheirVirtualTimes) {
    RunResult r = RunScript(
        "key a\n"
        "wait 100\n"
        "key b\n"
        "key b\n" // no change of pointer: nothing logged
        "key space\n"
        "wait 300\n" // the fake's 250 ms timer adds 100
        "key return\n"
        "click 5 6\n"
        "wait 40\n" // time goes on with the box open
        "ok\n"
        "wait 10\n");
    EXPECT_EQ(r.nStatus, 0) << r.aError;
    // The waits add up to the stamps: 100, then 100 + 300 = 400, then 40 + 10 more gives 450. The
    // count of 101 is 1 from the space key plus one timer tick of 100. Keys, clicks and ok take no
    // virtual time.
    EXPECT_EQ(r.aLog,
              "0 title \"Fake \\\"Title\\\"\"\n"
              "0 pointer 28\n"
              "100 pointer 0\n"
              "400 title \"Fake 101\"\n"
              "400 box \"Fake box\" \"clicked 5 6\\n\\\"quoted\\\" back\\\\slash\"\n"
              "450 end\n");
    EXPECT_TRUE(r.bWindowLeft) << "the run ends after the last line with the game window still open";
}

TEST(ScriptRunner, TraceLogsEveryDrawnText) {
    RunResult r = RunScript("wait 1\nkey space\nwait 1\n", true);
    EXPECT_EQ(r.nStatus, 0) << r.aError;
    // The text is logged once per drawing: at 0 with the first count, and at 1 after the space key
    // changed it. The last wait draws nothing new.
    EXPECT_EQ(r.aLog,
              "0 title \"Fake \\\"Title\\\"\"\n"
              "0 text FakeGameWindow 10 30 20C040 \"count 0\"\n"
              "1 text FakeGameWindow 10 30 20C040 \"count 1\"\n"
              "2 end\n");
}

TEST(ScriptRunner, OkWithoutABoxStopsTheRun) {
    RunResult r = RunScript("wait 5\nok\nkey return\nwait 5\n");
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.aError, "t.script:2: ok: no message box is running");
    // Nothing after the failing line runs, and the run has no end line.
    EXPECT_EQ(r.aLog, "0 title \"Fake \\\"Title\\\"\"\n");
}

// Closing the last window ends the run normally: the end line is stamped 20, not 1020, and the
// remaining commands are dropped without an error.
TEST(ScriptRunner, RunEndsWhenNoWindowIsLeft) {
    RunResult r = RunScript("wait 20\nclose\nkey return\nwait 1000\n");
    EXPECT_EQ(r.nStatus, 0) << r.aError;
    EXPECT_EQ(r.aLog, "0 title \"Fake \\\"Title\\\"\"\n20 end\n");
    EXPECT_FALSE(r.bWindowLeft);
}

TEST(ScriptRunner, ShotWritesTheGameWindowAsPng) {
    namespace fs = std::filesystem;
    fs::path aDir = fs::temp_directory_path() / ("quorvan-runner-" + std::to_string(getpid()));
    // The subfolder has to exist beforehand, because a shot into a missing folder is refused. The
    // process id in the name keeps parallel test processes apart.
    fs::create_directories(aDir / "sub");
    RunResult r =
        RunScript("wait 1\nshot first.png\nkey space\nwait 1\nshot sub/second.png\n", false, aDir.string());
    EXPECT_EQ(r.nStatus, 0) << r.aError;
    for (const char* pName : {"first.png", "sub/second.png"}) {
        Bitmap aBitmap;
        std::string aError;
        ASSERT_TRUE(png::DecodeFile((aDir / pName).string(), aBitmap, aError)) << pName << ": " << aError;
        EXPECT_EQ(aBitmap.GetSizePixel().Width(), 640) << pName;
        EXPECT_EQ(aBitmap.GetSizePixel().Height(), 480) << pName;
        EXPECT_EQ(aBitmap.GetPixel(600, 400), FakeGameWindow::kBackground) << pName;
    }
    // No file with the temporary name, made of the shot's name and the process id, may remain
    // beside the finished picture.
    EXPECT_FALSE(fs::exists(aDir / ("first.png.tmp-" + std::to_string(getpid()))));
    fs::remove_all(aDir);
}

// A link planted at a shot's name after the script was checked is replaced, never written through.
TEST(ScriptRunner, ShotRefusesALinkAtItsName) {
    namespace fs = std::filesystem;
    fs::path aDir = fs::temp_directory_path() / ("quorvan-runner-link-" + std::to_string(getpid()));
    fs::create_directories(aDir / "out");
    fs::create_symlink(aDir / "victim.png", aDir / "out" / "x.png");
    // Parsing judges only the text of the name, so the planted link gets past ParseScript and
    // stops the run when the shot is due. The link's target does not exist, so a file there
    // afterwards would prove a write through it.
    RunResult r = RunScript("wait 1\nshot x.png\nwait 1\n", false, (aDir / "out").string());
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.aError,
              "t.script:2: shot name 'x.png' is a symbolic link: shots are never written through links");
    EXPECT_FALSE(fs::exists(aDir / "victim.png"));
    fs::remove_all(aDir);
}

// Backslashes are doubled so that a real line break and the two characters backslash and n stay
// distinct in the log. UTF-8 bytes pass through unchanged.
TEST(ScriptRunner, QuotesTexts) {
    const struct {
        const char* pIn;
        const char* pOut;
    } kCases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a \"b\"", "\"a \\\"b\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"two\nlines\n", "\"two\\nlines\\n\""},
        {"\\n", "\"\\\\n\""},
        {"Größe", "\"Größe\""},
    };
    for (const auto& r : kCases)
        EXPECT_EQ(QuoteText(r.pIn), r.pOut) << "text '" << r.pIn << "'";
}

} // namespace
