// Writing a shot into its folder: the file lands whole, and a folder that is not where it was checked
// (a symbolic link swapped into the path after the check) is refused without a trace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/ShotFile.h"

namespace fs = std::filesystem;

namespace {

class ShotFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char aTemplate[] = "/tmp/quorvan-shotfile-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        maRoot = fs::canonical(aTemplate);
        fs::create_directory(maRoot / "out");
        fs::create_directory(maRoot / "elsewhere");
    }
    void TearDown() override { fs::remove_all(maRoot); }

    static std::string Read(const fs::path& rFile) {
        std::ifstream aIn(rFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
    }

    fs::path maRoot;
};

TEST_F(ShotFileTest, WritesTheFileWholeAndLeavesNothingElse) {
    std::string aWhy;
    ASSERT_TRUE(WriteFileInFolder((maRoot / "out").string(), "a.png", {'p', 'n', 'g'}, aWhy)) << aWhy;
    EXPECT_EQ(Read(maRoot / "out" / "a.png"), "png");
    EXPECT_EQ(std::distance(fs::directory_iterator(maRoot / "out"), fs::directory_iterator()), 1);
}

TEST_F(ShotFileTest, AFolderReachedThroughALinkSinceTheCheckIsRefused) {
    // The caller checked .../out/sub as a real folder; meanwhile sub became a link to a folder outside.
    fs::create_directory_symlink(maRoot / "elsewhere", maRoot / "out" / "sub");
    std::string aWhy;
    EXPECT_FALSE(WriteFileInFolder((maRoot / "out" / "sub").string(), "a.png", {'x'}, aWhy));
    EXPECT_NE(aWhy.find("symbolic link"), std::string::npos) << aWhy;
    EXPECT_TRUE(fs::is_empty(maRoot / "elsewhere")) << "nothing may be written through the link";
}

// Only a single name is written, and only into the folder given.
TEST_F(ShotFileTest, ANameThatIsNotASingleFileNameIsRefused) {
    for (const char* pName : {"", ".", "..", "sub/a.png", "/a.png", "a.png/", "../a.png"}) {
        std::string aWhy;
        EXPECT_FALSE(WriteFileInFolder((maRoot / "out").string(), pName, {'x'}, aWhy))
            << "name '" << pName << "'";
        EXPECT_EQ(aWhy, "not a file name") << "name '" << pName << "'";
    }
    EXPECT_TRUE(fs::is_empty(maRoot / "out"));
    EXPECT_TRUE(fs::is_empty(maRoot / "elsewhere"));
    // Names that only look like paths or hidden files are names.
    for (const char* pName : {"...", ".a.png", "a..png"}) {
        std::string aWhy;
        EXPECT_TRUE(WriteFileInFolder((maRoot / "out").string(), pName, {'x'}, aWhy))
            << pName << ": " << aWhy;
    }
}

// A second write replaces the first; a link in the file's place is replaced by the file, and what it
// pointed to is left as it was.
TEST_F(ShotFileTest, WritingAgainReplacesTheFileAndALinkInItsPlace) {
    const std::string aOut = (maRoot / "out").string();
    std::string aWhy;
    ASSERT_TRUE(WriteFileInFolder(aOut, "a.png", {'o', 'l', 'd'}, aWhy)) << aWhy;
    ASSERT_TRUE(WriteFileInFolder(aOut, "a.png", {'n', 'e', 'w', '!'}, aWhy)) << aWhy;
    EXPECT_EQ(Read(maRoot / "out" / "a.png"), "new!");
    std::ofstream(maRoot / "elsewhere" / "target") << "keep";
    fs::create_symlink(maRoot / "elsewhere" / "target", maRoot / "out" / "b.png");
    ASSERT_TRUE(WriteFileInFolder(aOut, "b.png", {'s', 'h', 'o', 't'}, aWhy)) << aWhy;
    EXPECT_FALSE(fs::is_symlink(maRoot / "out" / "b.png")) << "the link must be replaced";
    EXPECT_EQ(Read(maRoot / "out" / "b.png"), "shot");
    EXPECT_EQ(Read(maRoot / "elsewhere" / "target"), "keep") << "nothing may be written through the link";
    EXPECT_EQ(std::distance(fs::directory_iterator(maRoot / "out"), fs::directory_iterator()), 2);
}

// A write that fails part-way (the file size limit reached) keeps what the name held before and leaves
// no piece of the new file. Run in a child, whose limit is its own.
TEST_F(ShotFileTest, AWriteThatFailsKeepsTheOldFileAndLeavesNoPiece) {
    const std::string aOut = (maRoot / "out").string();
    std::string aWhy;
    ASSERT_TRUE(WriteFileInFolder(aOut, "a.png", {'o', 'l', 'd'}, aWhy)) << aWhy;
    const pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead of ending the child
        const rlimit aLimit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &aLimit);
        std::string aChildWhy;
        const bool bOk = WriteFileInFolder(aOut, "a.png", std::vector<uint8_t>(65536, 'n'), aChildWhy);
        _exit(bOk ? 2 : aChildWhy == "File too large" ? 0 : 3);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(nChild, &nStatus, 0), nChild);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "expected the write to fail with \"File too large\" (2: it was "
                                          "reported written, 3: another reason)";
    EXPECT_EQ(Read(maRoot / "out" / "a.png"), "old") << "the file the name held must be kept";
    EXPECT_EQ(std::distance(fs::directory_iterator(maRoot / "out"), fs::directory_iterator()), 1)
        << "a piece of the new file was left behind";
}

} // namespace
