// Loading the plug-in from a file that is not a whole shared library of this machine: each is refused
// with its reason, and no refusal leaves a file descriptor open behind it.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "host/PluginLoader.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

// Every input derives from one good plug-in or is a few bytes made up on the spot: a test cuts or
// patches a copy, writes it to a temporary directory of its own and hands the path to
// PluginLoader. The outcome is judged by the message and, in most tests, by the number of open
// descriptors before and after. The file has to be written before the first count, so that the
// difference belongs to the loader alone. A file that cannot be read yields empty bytes, which the
// size check in SetUp catches.
Bytes ReadAll(const fs::path& rPath) {
    std::ifstream aIn(rPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(aIn), std::istreambuf_iterator<char>());
}

// Reading the directory takes a descriptor that is listed as well, so the number is good only for
// comparing with another count made the same way. Needs Linux's /proc.
size_t CountOpenDescriptors() {
    return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A view into the bytes themselves: writing through it patches the string, and resizing the string
// can leave it dangling. The string must hold at least a whole header. ElfW picks the 32- or
// 64-bit layout of the machine the test is built for.
ElfW(Ehdr) & HeaderOf(Bytes& r) {
    return *reinterpret_cast<ElfW(Ehdr)*>(r.data());
}

class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, since mkdtemp writes the final name over the
        // X's.
        char aTemplate[] = "/tmp/quorvan-pluginloader-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        // Absolute and free of symbolic links; the expected messages are built from this path.
        maRoot = fs::canonical(aTemplate);
        maWhole = ReadAll(QUORVAN_FAKE_PLUGIN);
        // The cuts and header patches below rely on a whole header with something after it.
        ASSERT_GT(maWhole.size(), sizeof(ElfW(Ehdr)));
    }
    void TearDown() override { fs::remove_all(maRoot); }

    // The temporary stream is closed at the end of its statement, so the bytes are on file and its
    // descriptor is gone before the path is used. Writing the same name again empties the file
    // first, so a short case keeps no tail of a longer one.
    std::string Write(const std::string& rName, const Bytes& rBytes) {
        const fs::path aPath = maRoot / rName;
        std::ofstream(aPath, std::ios::binary).write(rBytes.data(), std::streamsize(rBytes.size()));
        return aPath.string();
    }

    fs::path maRoot;
    // The good plug-in, left unchanged; the tests damage copies.
    Bytes maWhole;
};

TEST_F(PluginLoaderTest, AWholePluginLoadsAndLeavesNoDescriptorOpen) {
    const size_t nBefore = CountOpenDescriptors();
    {
        PluginLoader aLoader;
        std::string aError;
        ASSERT_TRUE(aLoader.Load(Write("libquorvan.so", maWhole), aError)) << aError;
    }
    // The inner block has destroyed the loader by now, so this covers loading and letting go
    // together.
    EXPECT_EQ(CountOpenDescriptors(), nBefore);
}

TEST_F(PluginLoaderTest, EveryRefusalSaysWhyAndClosesTheFile) {
    struct Case {
        const char* pWhat;
        std::function<Bytes(const Bytes&)> aMake;
        // Compared as a beginning only. Where a row stops at an open bracket or after "byte", the
        // numbers that follow depend on how the plug-in was built.
        std::string aReason; // the part of the message after the path
    };
    // The cuts sit on both sides of each limit. With a 64-byte header, 3 bytes are no ELF file, 4
    // and 63 end inside the header, and 64 hold the header but not the program headers it points
    // to.
    const Case aCases[] = {
        {"a text file", [](const Bytes&) { return Bytes("not a library\n"); },
         "not a shared library (no ELF header)"},
        {"an empty file", [](const Bytes&) { return Bytes(); }, "not a shared library (no ELF header)"},
        {"three bytes of the ELF magic", [](const Bytes& r) { return r.substr(0, 3); },
         "not a shared library (no ELF header)"},
        {"the ELF magic alone", [](const Bytes& r) { return r.substr(0, 4); },
         "the file is cut short: the file of 4 bytes ends inside its ELF header; reinstall it"},
        {"one byte short of its ELF header",
         [](const Bytes& r) { return r.substr(0, sizeof(ElfW(Ehdr)) - 1); },
         "the file is cut short: the file of " + std::to_string(sizeof(ElfW(Ehdr)) - 1) +
             " bytes ends inside its ELF header; reinstall it"},
        {"its ELF header alone", [](const Bytes& r) { return r.substr(0, sizeof(ElfW(Ehdr))); },
         "the file is cut short: its program headers run past the end of the file (" +
             std::to_string(sizeof(ElfW(Ehdr))) + " bytes); reinstall it"},
        {"cut inside its ELF header", [](const Bytes& r) { return r.substr(0, 40); },
         "the file is cut short: the file of 40 bytes ends inside its ELF header; reinstall it"},
        {"of the other ELF class",
         [](const Bytes& r) {
             Bytes a = r;
             // Chooses the class this machine does not use: with 8-byte pointers the file is
             // marked as 32-bit. Nothing else changes, so the refusal can only come from this
             // byte.
             HeaderOf(a).e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
             return a;
         },
         "not a shared library for this machine"},
        {"a program, not a library",
         [](const Bytes& r) {
             Bytes a = r;
             // A shared library has the type ET_DYN.
             HeaderOf(a).e_type = ET_EXEC;
             return a;
         },
         "not a shared library for this machine"},
        {"cut inside its program headers", [](const Bytes& r) { return r.substr(0, sizeof(ElfW(Ehdr)) + 8); },
         "the file is cut short: its program headers run past the end of the file ("},
        {"missing its last byte", [](const Bytes& r) { return r.substr(0, r.size() - 1); },
         "the file is cut short: its section table ends at byte "},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pWhat);
        const std::string aPath = Write("libquorvan.so", c.aMake(maWhole));
        const size_t nBefore = CountOpenDescriptors();
        PluginLoader aLoader;
        std::string aError;
        EXPECT_FALSE(aLoader.Load(aPath, aError));
        const std::string aStart = "cannot load plug-in " + aPath + ": " + c.aReason;
        // If the message is shorter than expected, substr returns what there is, so the comparison
        // fails cleanly and does not throw.
        EXPECT_EQ(aError.substr(0, aStart.size()), aStart) << "the whole message: " << aError;
        // Counted while the loader still exists: the failed Load itself has to close the file, not
        // the destructor.
        EXPECT_EQ(CountOpenDescriptors(), nBefore) << "a descriptor was left open";
    }
}

// The section table moved to the front, so that only the loadable segments reach the end of the file;
// nLoadEnd is where the last of them ends.
Bytes WithoutSectionTable(const Bytes& rWhole, uint64_t& nLoadEnd) {
    Bytes aCut = rWhole;
    ElfW(Ehdr)& rHeader = HeaderOf(aCut);
    // An offset of zero is how ELF says there is no section table, so its end no longer sets how
    // long the file must be. Loading works from the program headers and does not need it.
    rHeader.e_shoff = 0;
    rHeader.e_shnum = 0;
    const auto* pSegments = reinterpret_cast<const ElfW(Phdr)*>(aCut.data() + rHeader.e_phoff);
    nLoadEnd = 0;
    // Uses the size in the file, not in memory, which may also count zero-filled data that the
    // file does not hold. A segment at offset 8192 with 768 bytes ends at 8960.
    for (int i = 0; i < rHeader.e_phnum; ++i)
        if (pSegments[i].p_type == PT_LOAD)
            nLoadEnd = std::max<uint64_t>(nLoadEnd, pSegments[i].p_offset + pSegments[i].p_filesz);
    return aCut;
}

// A file that ends exactly where its last loadable segment ends holds all that the loader maps: it loads.
TEST_F(PluginLoaderTest, ASegmentThatEndsAtTheEndOfTheFileLoads) {
    uint64_t nLoadEnd = 0;
    Bytes aCut = WithoutSectionTable(maWhole, nLoadEnd);
    ASSERT_GT(nLoadEnd, 0u);
    // Something must lie behind the last segment, or the resize would cut nothing off and the test
    // would prove nothing.
    ASSERT_LT(nLoadEnd, maWhole.size());
    aCut.resize(nLoadEnd);
    PluginLoader aLoader;
    std::string aError;
    EXPECT_TRUE(aLoader.Load(Write("libquorvan.so", aCut), aError)) << aError;
    EXPECT_NE(aLoader.GetStart(), nullptr);
}

TEST_F(PluginLoaderTest, ASegmentPastTheEndIsRefusedAndTheFileClosed) {
    uint64_t nLoadEnd = 0;
    Bytes aCut = WithoutSectionTable(maWhole, nLoadEnd);
    // Also keeps the unsigned nLoadEnd - 1 below from wrapping round to a huge size.
    ASSERT_GT(nLoadEnd, 0u);
    aCut.resize(nLoadEnd - 1);
    const std::string aPath = Write("libquorvan.so", aCut);
    const size_t nBefore = CountOpenDescriptors();
    PluginLoader aLoader;
    std::string aError;
    EXPECT_FALSE(aLoader.Load(aPath, aError));
    // The whole message can be compared here, as both numbers are known: the segment's end and a
    // file one byte shorter.
    EXPECT_EQ(aError, "cannot load plug-in " + aPath +
                          ": the file is cut short: a loadable segment ends at byte " +
                          std::to_string(nLoadEnd) + " of a file of " + std::to_string(nLoadEnd - 1) +
                          " bytes; reinstall it");
    EXPECT_EQ(CountOpenDescriptors(), nBefore);
}

} // namespace
