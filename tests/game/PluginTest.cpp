// The plug-in as a host sees it: loaded by path, its two entry points looked up and called.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "TestResources.h"
#include "backend/headless/HeadlessBackend.h"
#include "game/PluginInterface.h"
#include "support/ToolkitPrint.h"
#include "toolkit/Application.h"
#include "toolkit/Window.h"

namespace {
// Loads the plug-in afresh for each test and unloads it afterwards, so the function pointers hold
// only between SetUp and TearDown.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the functions the plug-in needs at load, so a missing one fails here
        // and not in the middle of a test.
        pHandle = dlopen(QUORVAN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(pHandle, nullptr) << dlerror();
        pfnStart = reinterpret_cast<StartQuorvanFn>(dlsym(pHandle, kStartQuorvanExport));
        pfnVersion = reinterpret_cast<GetVersionInfoFn>(dlsym(pHandle, kGetVersionInfoExport));
        ASSERT_NE(pfnStart, nullptr);
        ASSERT_NE(pfnVersion, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp has failed, so the handle may still be
        // null.
        if (pHandle)
            dlclose(pHandle);
    }
    void* pHandle = nullptr;
    StartQuorvanFn pfnStart = nullptr;
    GetVersionInfoFn pfnVersion = nullptr;
};
} // namespace

TEST_F(PluginTest, VersionRecordIsLaidOutByteForByte) {
    // The caller owns each record. Both stay alive together, since a freed first one could lend
    // its address to the second.
    std::unique_ptr<VersionRecord> pFirst(pfnVersion());
    std::unique_ptr<VersionRecord> pSecond(pfnVersion());
    ASSERT_NE(pFirst.get(), pSecond.get()) << "each call makes a new record";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pFirst.get());
    // nLen counts the terminating zero: "569" takes 4 bytes, 40 to 43. The "a" at 45 is compared
    // without one, as the next field starts at 46.
    const struct {
        size_t nOffset;
        const char* pText; // with its terminating zero
        size_t nLen;
    } aFields[] = {
        {0, "19:16:54", 9}, {20, "Mar  9 2000", 12}, {40, "569", 4}, {45, "a", 1}, {46, "4955", 5},
    };
    for (const auto& c : aFields)
        EXPECT_EQ(std::memcmp(p + c.nOffset, c.pText, c.nLen), 0) << "field at offset " << c.nOffset;
    EXPECT_EQ(p[45], 'a');
    EXPECT_EQ(p[46 + 4], 0) << "the build number ends inside the record";
}

TEST_F(PluginTest, StartQuorvanOpensTheGameWindowThatClosingFreesWithItsResources) {
    HeadlessBackend aBackend;
    Application::SetBackend(&aBackend);
    Application::ResetQuit();
    bool bDeleted = false;
    const size_t nBefore = Application::GetTopLevelWindows().size();
    // bDeleted turns true when the resource manager is destroyed, which the end of the test
    // checks.
    pfnStart(nullptr, new TestResMgr(&bDeleted));
    ASSERT_EQ(Application::GetTopLevelWindows().size(), nBefore + 1);
    Window* pGame = Application::GetTopLevelWindows().back();
    EXPECT_TRUE(pGame->IsVisible());
    EXPECT_EQ(pGame->GetText().str(), text::kTitle);
    EXPECT_EQ(pGame->GetOutputSizePixel(), Size(640, 480));

    // Pick a hero, start, and see the first caption step.
    Recorder aRecorder;
    aRecorder.pBackend = &aBackend;
    Application::SetObserver(&aRecorder);
    // The queued steps run in order once RunSteps is called; QueueOk answers the box that the
    // first click brings up.
    aBackend.QueueClick(pGame, Point(70, 220));
    aBackend.QueueWait(1);
    aBackend.QueueOk();
    aBackend.QueueClick(pGame, Point(300, 300));
    aBackend.QueueWait(10);
    aBackend.RunSteps();
    ASSERT_EQ(aRecorder.aBoxes.size(), 1u);
    EXPECT_EQ(aRecorder.aBoxes[0].aText, text::Description(0));
    EXPECT_EQ(aRecorder.TextsOf(text::kCaption + " 1").size(), 1u);

    // Taken while the window exists: closing frees it, and pGame must not be used after that.
    const uint64_t nSerial = pGame->GetSerial();
    aBackend.QueueClose(pGame);
    aBackend.RunSteps();
    EXPECT_FALSE(Application::IsAlive(nSerial));
    EXPECT_TRUE(bDeleted) << "the window owns the resource manager it was given";
    // The recorder and the backend are locals, so Application must let go of both before they are
    // destroyed.
    Application::SetObserver(nullptr);
    Application::SetBackend(nullptr);
}
