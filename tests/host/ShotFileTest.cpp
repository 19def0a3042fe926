// Writing a shot into its folder: the file lands whole, and a folder that is not where it was checked
// (a symbolic link swapped into the path after the check) is refused without a trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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

} // namespace
