// The script parser and the shot-name checks: what each line means, and FILE:LINE messages for bad ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/PluginLoader.h"
#include "host/Script.h"
#include "toolkit/EdgeRules.h"
#include "toolkit/KeyEvent.h"

namespace {

using Kind = ScriptCommand::Kind;

TEST(Script, ParsesEveryCommand) {
    const std::string kText =
        "# a comment line\n"
        "\n"
        "wait 100\n"
        "  key left   # steer\n"
        "key P\r\n"
        "key z\n"
        "key 7\n"
        "key plus\n"
        "\tmove -5 479\n"
        "click 70 220\n"
        "ok\n"
        "shot shots/one.png\n"
        "close\n";
    Script aScript;
    std::string aError;
    ASSERT_TRUE(ParseScript("s.script", kText, aScript, aError)) << aError;
    // Fields that a command does not use are expected to be zero or empty, so a value leaking from
    // one command into the next would show.
    const struct {
        Kind eKind;
        int nLine;
        uint32_t nMs;
        uint16_t nKey;
        int32_t nX, nY;
        const char* pName;
    } kExpected[] = {
        {Kind::Wait, 3, 100, 0, 0, 0, ""},      {Kind::Key, 4, 0, KEY_LEFT, 0, 0, ""},
        {Kind::Key, 5, 0, KEY_P, 0, 0, ""},     {Kind::Key, 6, 0, KEY_Z, 0, 0, ""},
        {Kind::Key, 7, 0, KEY_0 + 7, 0, 0, ""}, {Kind::Key, 8, 0, KEY_ADD, 0, 0, ""},
        {Kind::Move, 9, 0, 0, -5, 479, ""},     {Kind::Click, 10, 0, 0, 70, 220, ""},
        {Kind::Ok, 11, 0, 0, 0, 0, ""},         {Kind::Shot, 12, 0, 0, 0, 0, "shots/one.png"},
        {Kind::Close, 13, 0, 0, 0, 0, ""},
    };
    // This has to stop the test on a mismatch, since the loop below indexes both lists with the
    // same counter.
    ASSERT_EQ(aScript.aCommands.size(), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const ScriptCommand& r = aScript.aCommands[i];
        EXPECT_EQ(int(r.eKind), int(kExpected[i].eKind)) << "command " << i;
        EXPECT_EQ(r.nLine, kExpected[i].nLine) << "command " << i;
        EXPECT_EQ(r.nMs, kExpected[i].nMs) << "command " << i;
        EXPECT_EQ(r.nKey, kExpected[i].nKey) << "command " << i;
        EXPECT_EQ(r.nX, kExpected[i].nX) << "command " << i;
        EXPECT_EQ(r.nY, kExpected[i].nY) << "command " << i;
        EXPECT_EQ(r.aName, kExpected[i].pName) << "command " << i;
    }
}

// Named keys are matched exactly and in lower case, so "Left" is refused, while a single letter
// gives the same code in either case. Digits are offsets from KEY_0, so "9" is KEY_0 + 9. The plus
// key goes by its word only, because "+" is refused.
TEST(Script, KeyNames) {
    const struct {
        const char* pName;
        // An int rather than the uint16_t of a key code, so that -1 cannot collide with a real
        // code.
        int nCode; // -1: refused
    } kCases[] = {
        {"left", KEY_LEFT},
        {"right", KEY_RIGHT},
        {"up", KEY_UP},
        {"down", KEY_DOWN},
        {"space", KEY_SPACE},
        {"plus", KEY_ADD},
        {"minus", KEY_SUBTRACT},
        {"return", KEY_RETURN},
        {"escape", KEY_ESCAPE},
        {"a", KEY_A},
        {"A", KEY_A},
        {"l", KEY_L},
        {"Z", KEY_Z},
        {"0", KEY_0},
        {"9", KEY_0 + 9},
        {"Left", -1},
        {"f1", -1},
        {"ab", -1},
        {"", -1},
        {"+", -1},
        {"enter", -1},
    };
    for (const auto& r : kCases) {
        uint16_t nCode = 0;
        bool bOk = KeyFromName(r.pName, nCode);
        EXPECT_EQ(bOk, r.nCode >= 0) << "key '" << r.pName << "'";
        // The code is compared only after success; for a refused name the test asks nothing of
        // nCode.
        if (bOk) {
            EXPECT_EQ(nCode, r.nCode) << "key '" << r.pName << "'";
        }
    }
}

TEST(Script, BadLinesNameFileAndLine) {
    const struct {
        const char* pText;
        const char* pError;
    } kCases[] = {
        {"jump 1 2\n", "s.script:1: unknown command 'jump' (wait, key, move, click, ok, shot, close)"},
        {"WAIT 10\n", "s.script:1: unknown command 'WAIT' (wait, key, move, click, ok, shot, close)"},
        // Bytes that are not printable ASCII are shown as \xNN, so the message stays one readable line.
        {"f\xC3\xBCr\x01 1\n",
         "s.script:1: unknown command 'f\\xC3\\xBCr\\x01' (wait, key, move, click, ok, shot, close)"},
        {"key aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
         "s.script:1: unknown key 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...' (left right up down space "
         "plus "
         "minus return escape, a letter, a digit)"},
        {"wait 10\n# note\n\nwait\n", "s.script:4: wait takes 1 argument (MS), got 0"},
        {"wait 1 2\n", "s.script:1: wait takes 1 argument (MS), got 2"},
        {"move 1\n", "s.script:1: move takes 2 arguments (X Y), got 1"},
        {"click 1 2 3\n", "s.script:1: click takes 2 arguments (X Y), got 3"},
        {"ok now\n", "s.script:1: ok takes 0 arguments, got 1"},
        {"close 1\n", "s.script:1: close takes 0 arguments, got 1"},
        {"shot\n", "s.script:1: shot takes 1 argument (NAME), got 0"},
        {"wait 1e3\n", "s.script:1: bad number '1e3' for wait MS (0 to 3600000)"},
        {"wait -5\n", "s.script:1: bad number '-5' for wait MS (0 to 3600000)"},
        {"wait 3600001\n", "s.script:1: bad number '3600001' for wait MS (0 to 3600000)"},
        {"wait 99999999999999999999\n",
         "s.script:1: bad number '99999999999999999999' for wait MS (0 to 3600000)"},
        {"click 10 y\n", "s.script:1: bad number 'y' for click Y (-32767 to 32767)"},
        {"move 40000 0\n", "s.script:1: bad number '40000' for move X (-32767 to 32767)"},
        {"move - 0\n", "s.script:1: bad number '-' for move X (-32767 to 32767)"},
        {"key f1\n",
         "s.script:1: unknown key 'f1' (left right up down space plus minus return escape, a letter, "
         "a digit)"},
        {"shot ../x.png\n", "s.script:1: shot name '../x.png' leaves the output folder through '..'"},
        {"shot a/../../x.png\n",
         "s.script:1: shot name 'a/../../x.png' leaves the output folder through '..'"},
        {"shot /tmp/x.png\n",
         "s.script:1: shot name '/tmp/x.png' is an absolute path, not one inside the output folder"},
        {"shot a\\b.png\n", "s.script:1: shot name 'a\\b.png' holds a backslash or a control character"},
        {"shot a//b.png\n", "s.script:1: shot name 'a//b.png' has an empty or '.' component"},
        {"shot dir/\n", "s.script:1: shot name 'dir/' names a folder, not a file"},
        {"wait 10\nkey space\nfly\nwait x\n",
         "s.script:3: unknown command 'fly' (wait, key, move, click, ok, shot, close)"},
    };
    for (const auto& r : kCases) {
        Script aScript;
        std::string aError;
        EXPECT_FALSE(ParseScript("s.script", r.pText, aScript, aError)) << "accepted: " << r.pText;
        EXPECT_EQ(aError, r.pError);
        // In the last case two good commands come before the bad line; they must be dropped too,
        // or a caller could run half a script.
        EXPECT_TRUE(aScript.aCommands.empty()) << "a refused script must leave nothing to run";
    }
}

// The script's name comes from the command line: in every message about the script it is shown as
// PrintableText shows it, so that a terminal escape in the name cannot retitle or clear the terminal.
TEST(Script, MessagesShowTheFileNameEscaped) {
    // The name holds an escape byte and, as \a, the bell byte 0x07. Both have to come out as \xNN,
    // while the printable characters between them stay as they are.
    const std::string aName = "s\x1B]0;PWNED\a.script";
    Script aScript;
    std::string aError;
    EXPECT_FALSE(ParseScript(aName, "bogus\n", aScript, aError));
    EXPECT_EQ(aError,
              "s\\x1B]0;PWNED\\x07.script:1: unknown command 'bogus' (wait, key, move, click, ok, shot, "
              "close)");
    EXPECT_EQ(ScriptMessage(aName, 0, "cannot read the script"),
              "s\\x1B]0;PWNED\\x07.script: cannot read the script");
    // The message text is escaped as well as the name, since it can carry outside text such as a
    // path.
    EXPECT_EQ(ScriptMessage("s.script", 3, "folder /x\x1B[2J: gone"), "s.script:3: folder /x\\x1B[2J: gone");
}

TEST(Script, UnreadableOrHugeFile) {
    namespace fs = std::filesystem;
    fs::path aDir = fs::temp_directory_path() / ("quorvan-script-" + std::to_string(getpid()));
    fs::create_directories(aDir);
    std::string aHuge = (aDir / "huge.script").string();
    {
        // The stream closes at the end of this scope, so the whole file is on disk before
        // LoadScript reads it.
        std::ofstream aOut(aHuge);
        std::string aLine = "wait 1\n";
        // The loop goes on while n is still within the limit, so the file ends just above it. With
        // 7 bytes a line and a limit of 1048576, the last pass has n = 1048572 and the file
        // reaches 1048579 bytes.
        for (size_t n = 0; n <= kMaxScriptBytes; n += aLine.size())
            aOut << aLine;
    }
    // These failures concern the file as a whole, so their messages carry no line number. A folder
    // gets its own message instead of the general one for unreadable files.
    const struct {
        std::string aFile;
        std::string aError;
    } kCases[] = {
        {(aDir / "missing.script").string(), (aDir / "missing.script").string() + ": cannot read the script"},
        {aDir.string(), aDir.string() + ": is a folder, not a script"},
        {aHuge, aHuge + ": script larger than 1048576 bytes"},
    };
    for (const auto& r : kCases) {
        Script aScript;
        std::string aError;
        EXPECT_FALSE(LoadScript(r.aFile, aScript, aError)) << r.aFile;
        EXPECT_EQ(aError, r.aError);
    }
    fs::remove_all(aDir);
}

// The one rule for relative file names, shared by the shot names and the pack's file references.
TEST(EdgeRules, SafeRelativePaths) {
    // Dots matter only as a whole component: "..a.png" passes, while "a/.." is refused even though
    // it would not climb above the folder. Several rules can fit one path, and the table fixes
    // which is reported: "../" counts as a folder name, "./../b" as leaving the folder, and "//x"
    // as absolute. The split literal keeps the letter e from being read as part of the hex escape
    // before it.
    const struct {
        const char* pPath;
        const char* pWhy; // "" when the name is safe
    } kCases[] = {
        {"a.png", ""},
        {"sub/dir/b.png", ""},
        {"..a.png", ""},
        {"a..b/c.png", ""},
        {".hidden", ""},
        {"gr\xC3\xB6\xC3\x9F"
         "e.png",
         ""},
        {"", "is empty"},
        {"/etc/passwd", "is an absolute path, not one inside the folder"},
        {"//x", "is an absolute path, not one inside the folder"},
        {"..", "leaves the folder through '..'"},
        {"a/..", "leaves the folder through '..'"},
        {"a/../../b", "leaves the folder through '..'"},
        {"./../b", "leaves the folder through '..'"},
        {".", "has an empty or '.' component"},
        {"./a", "has an empty or '.' component"},
        {"a//b", "has an empty or '.' component"},
        {"a/./b", "has an empty or '.' component"},
        {"dir/", "names a folder, not a file"},
        {"../", "names a folder, not a file"},
        {"a\\b", "holds a backslash or a control character"},
        {"a\tb", "holds a backslash or a control character"},
        {"a\x7F", "holds a backslash or a control character"},
        {"a\nb", "holds a backslash or a control character"},
    };
    for (const auto& r : kCases) {
        std::string aWhy;
        // The second argument is the wording for the folder inside the messages, which is why the
        // shot errors say "the output folder" where these say "the folder".
        const bool bSafe = IsSafeRelativePath(r.pPath, "the folder", aWhy);
        EXPECT_EQ(bSafe, *r.pWhy == '\0') << "'" << PrintableText(r.pPath) << "': " << aWhy;
        if (!bSafe) {
            EXPECT_EQ(aWhy, r.pWhy) << "'" << PrintableText(r.pPath) << "'";
        }
    }
    // The table holds C strings, which would end at the zero byte, so this case builds a
    // std::string with an explicit length of 3.
    std::string aWhy;
    EXPECT_FALSE(IsSafeRelativePath(std::string("a\0b", 3), "the folder", aWhy)) << "a zero byte inside";
}

// Outside text in messages: printable ASCII stays, every other byte becomes \xNN.
TEST(EdgeRules, PrintableText) {
    // nMax counts input bytes, not output characters: four control bytes with a limit of 2 give
    // two escapes of four characters each, then the dots. Input of exactly nMax bytes gets no
    // dots. A backslash is kept as it is, so the result is meant for reading and cannot be turned
    // back into the input.
    const struct {
        std::string aIn;
        size_t nMax;
        const char* pOut;
    } kCases[] = {
        {"", std::string::npos, ""},
        {"plain text ~!", std::string::npos, "plain text ~!"},
        {"back\\slash \"q\" 'a'", std::string::npos, "back\\slash \"q\" 'a'"},
        {"line\nfeed\r", std::string::npos, "line\\x0Afeed\\x0D"},
        {"\x1B[2J", std::string::npos, "\\x1B[2J"},
        {"tab\tdel\x7F", std::string::npos, "tab\\x09del\\x7F"},
        {std::string("nul\0end", 7), std::string::npos, "nul\\x00end"},
        {"f\xC3\xBCr \xFF", std::string::npos, "f\\xC3\\xBCr \\xFF"},
        {"abcdef", 3, "abc..."},
        {"abc", 3, "abc"},
        {"\x01\x02\x03\x04", 2, "\\x01\\x02..."},
    };
    // On failure only the length is printed, as the input may hold raw control bytes.
    for (const auto& r : kCases)
        EXPECT_EQ(PrintableText(r.aIn, r.nMax), r.pOut) << "input of " << r.aIn.size() << " bytes";
}

// Whether a resolved path lies in a folder, the check after realpath() of the shots and the pack files.
TEST(EdgeRules, InsideFolder) {
    // The comparison has to respect component borders: "/a/outside" begins with "/a/out" but is a
    // sibling, not a child. The folder itself counts as inside, and a trailing slash on the folder
    // changes nothing. Relative or empty paths answer false, even where the text would match.
    const struct {
        const char* pReal;
        const char* pFolder;
        bool bInside;
    } kCases[] = {
        {"/a/out/x.png", "/a/out", true},
        {"/a/out/sub/x.png", "/a/out", true},
        {"/a/out/x.png", "/a/out/", true},
        {"/a/out", "/a/out", true},
        {"/a/out", "/a/out/", true},
        {"/a/outside", "/a/out", false},
        {"/a/outside/x.png", "/a/out", false},
        {"/a/out2/x.png", "/a/out/", false},
        {"/a", "/a/out", false},
        {"/a/ou", "/a/out", false},
        {"/b/out/x.png", "/a/out", false},
        {"/x.png", "/", true},
        {"/a/out/x.png", "/", true},
        {"a/out/x.png", "a/out", false}, // not resolved
        {"", "/a", false},
        {"/a/x", "", false},
    };
    for (const auto& r : kCases)
        EXPECT_EQ(IsInsideFolder(r.pReal, r.pFolder), r.bInside) << r.pReal << " in " << r.pFolder;
}

// Shot names resolved against a real folder with links that stay inside and links that leave.
TEST(Script, ShotPathsStayInsideTheOutputFolder) {
    namespace fs = std::filesystem;
    fs::path aBase = fs::temp_directory_path() / ("quorvan-shots-" + std::to_string(getpid()));
    fs::path aOut = aBase / "out";
    fs::create_directories(aOut / "sub");
    fs::create_directories(aBase / "elsewhere");
    // Two kinds of folder link are needed: this one leads out of the output folder and has to be
    // refused, the next one stays within it and has to work.
    fs::create_directory_symlink(aBase / "elsewhere", aOut / "escape");
    fs::create_directory_symlink(aOut / "sub", aOut / "inside");
    // The target is not created, so a check that followed the link would find nothing there; the
    // link itself has to be noticed.
    fs::create_symlink(aBase / "victim.png", aOut / "link.png");
    // A sibling whose name starts with the output folder's: "outside" begins with "out".
    fs::create_directories(aBase / "outside");
    // A relative target is resolved from the link's own folder, so this leads to the sibling
    // "outside". A plain prefix comparison would accept the resolved path.
    fs::create_directory_symlink("../outside", aOut / "esc");
    // The temporary folder may itself be reached through a link, so the expected paths are built
    // on the resolved root, although ResolveShotPath is given the unresolved one.
    const std::string aRoot = fs::canonical(aOut).string();
    const struct {
        const char* pName;
        std::string aPath; // empty: refused
        // Just the beginning of the reason, because some messages go on with details such as a
        // path that differs from run to run.
        const char* pWhyStart;
    } kCases[] = {
        {"a.png", aRoot + "/a.png", ""},
        {"sub/b.png", aRoot + "/sub/b.png", ""},
        {"inside/c.png", aRoot + "/sub/c.png", ""},
        {"escape/d.png", "", "leaves the output folder through a symbolic link"},
        {"esc/x.png", "", "leaves the output folder through a symbolic link"},
        {"link.png", "", "is a symbolic link"},
        {"sub", "", "exists and is not a regular file"},
        {"missing/e.png", "", "cannot be written: folder "},
        {"../f.png", "", "leaves the output folder through '..'"},
    };
    for (const auto& r : kCases) {
        std::string aPath, aWhy;
        // On success the path comes back with its links resolved: "inside/c.png" becomes a path
        // under "sub".
        bool bOk = ResolveShotPath(aOut.string(), r.pName, aPath, aWhy);
        EXPECT_EQ(bOk, !r.aPath.empty()) << r.pName << ": " << aWhy;
        if (bOk) {
            EXPECT_EQ(aPath, r.aPath) << r.pName;
        } else {
            // Searching backwards from position 0 can match only at the start, so this is a
            // "begins with" test.
            EXPECT_EQ(aWhy.rfind(r.pWhyStart, 0), 0u)
                << r.pName << ": expected '" << r.pWhyStart << "...', got '" << aWhy << "'";
        }
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the links among
    // these folders do no harm here.
    fs::remove_all(aBase);
}

// The record's text fields end at their zero, or at the end of the field when the plug-in left none.
TEST(PluginLoader, VersionRecordFieldsStayInTheirFields) {
    // The fields start at bytes 0, 20, 40, 45 and 46 and fill the 51 bytes completely. Filling the
    // record with 'x' first leaves no stray zero, so a reader that ran past a field would return
    // visible extra characters.
    unsigned char aRecord[51];
    std::memset(aRecord, 'x', sizeof aRecord);
    std::memcpy(aRecord, "19:16:54", 9);
    std::memcpy(aRecord + 20, "Mar  9 2000", 12);
    // Copies 5 digits into a 5-byte field. Without a limit at the field's end, the update number
    // would run on into the letter and the build number, giving "56912a4955".
    std::memcpy(aRecord + 40, "56912", 5); // no terminator: the field ends the text
    aRecord[45] = 'a';
    std::memcpy(aRecord + 46, "4955", 5);
    VersionStamp aStamp = ReadVersionRecord(aRecord);
    EXPECT_EQ(aStamp.aBuildTime, "19:16:54");
    EXPECT_EQ(aStamp.aBuildDate, "Mar  9 2000");
    EXPECT_EQ(aStamp.aUpdateNo, "56912");
    EXPECT_EQ(aStamp.cMinorLetter, 'a');
    EXPECT_EQ(aStamp.aBuildNo, "4955");
}

} // namespace
