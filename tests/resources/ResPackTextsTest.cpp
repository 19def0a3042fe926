// Resource pack texts: blanks and escapes kept, the languages a pack lists, and broken strings files.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PackFixture.h"
#include "game/ResourceIds.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"

namespace {

// The tests change the pack's strings files in place, then read them back through ResMgr::OpenPack
// and FindString or list them with respack::ListLanguages. BrokenTextCases checks nothing itself:
// it returns rows that pair a function damaging the pack with one building the error expected from
// that damage. Both functions take the fixture, because the messages contain paths that depend on
// its directories.
TEST_F(PackDir, TextsKeepTheirBlanksAndEscapes) {
    Edit("strings.en.txt", "7017 \"en 7017\"", "7017 \"Level \"");
    Edit("strings.en.txt", "7002 \"en 7002\"", R"(7002 " say \"hi\"\\\nnext line ")");
    Edit("strings.en.txt", "7003 \"en 7003\"", "7003 \"Grüße, 光\"");
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors);
    ASSERT_NE(pMgr, nullptr) << "errors:" << Join(aErrors);
    EXPECT_EQ(*pMgr->FindString(7017), "Level ");
    EXPECT_EQ(*pMgr->FindString(7002), " say \"hi\"\\\nnext line ");
    EXPECT_EQ(*pMgr->FindString(7003), "Grüße, 光");
}

TEST_F(PackDir, ListsOnlyWellNamedLanguages) {
    // The new files are empty, so the name alone decides: pt_BR is listed, while upper-case EN, an
    // empty name and a .bak ending are not.
    WriteAll(maPack / "strings.pt_BR.txt", "");
    WriteAll(maPack / "strings.EN.txt", "");
    WriteAll(maPack / "strings..txt", "");
    WriteAll(maPack / "strings.en.txt.bak", "");
    EXPECT_EQ(respack::ListLanguages(maPack.string()), (std::vector<std::string>{"de", "en", "pt_BR"}));
}

} // namespace

// The strings files, their languages and their limits.
std::vector<BrokenCase> BrokenTextCases() {
    using P = PackDir;
    return {
        {"missing string id", [](P& r) { r.Edit("strings.en.txt", "7021 \"en 7021\"\n", ""); },
         [](P& r) {
             // A missing id has no line to point at, so only the file is named.
             return r.Shown("strings.en.txt") + ": no text for a required id (id 7021)";
         }},
        {"duplicate string id",
         [](P& r) { r.Edit("strings.en.txt", "7026 \"en 7026\"", "7026 \"x\"\n7001 \"y\""); },
         [=](P& r) {
             // The search text includes "y" because 7001 now stands on two lines and the error
             // belongs to the second.
             return At(r, "strings.en.txt", "7001 \"y\"") + "duplicate id, first given at line 1 (id 7001)";
         }},
        {"strings line without quotes",
         [](P& r) { r.Edit("strings.en.txt", "7021 \"en 7021\"", "7021 Game over"); },
         [=](P& r) {
             return At(r, "strings.en.txt", "Game over") +
                    "expected one blank and a quoted text after the id (id 7021)";
         }},
        {"strings line with an unknown escape",
         [](P& r) { r.Edit("strings.en.txt", "\"en 7021\"", R"("a\tb")"); },
         [=](P& r) {
             return At(r, "strings.en.txt", "7021") +
                    "unknown escape \\t; the escapes are \\\" \\\\ \\n (id 7021)";
         }},
        {"strings file that is a link outside",
         [](P& r) {
             // The rename must come first, since a link cannot be created under a name still in
             // use. The content stays valid; only its place is wrong.
             fs::rename(r.maPack / "strings.en.txt", r.maRoot / "strings.en.txt");
             fs::create_symlink(r.maRoot / "strings.en.txt", r.maPack / "strings.en.txt");
         },
         [](P& r) { return r.Shown("strings.en.txt") + ": the strings file is a link that points outside"; },
         true},
        {"text that is not UTF-8",
         [](P& r) { r.Edit("strings.en.txt", "\"en 7021\"", "\"Game \xC3\x28over\""); },
         [=](P& r) {
             // Column 12 counts bytes of the whole line: 7021 takes 1 to 4, the blank 5, the quote
             // 6, "Game " 7 to 11. Byte C3 at 12 needs a continuation byte, which 28 is not.
             return At(r, "strings.en.txt", "7021") + "invalid UTF-8 at column 12 (id 7021)";
         }},
        {"unknown language", [](P&) {},
         [](P& r) { return r.maPack.string() + ": unknown language \"fr\"; this pack has de, en"; }, false,
         "fr"},
        {"language that is a path", [](P&) {},
         [](P& r) { return r.maPack.string() + ": unknown language \"../en\"; this pack has de, en"; }, false,
         "../en"},
        {"strings file over 1 MiB",
         [](P& r) {
             // The added line alone exceeds the limit: 2 + 1048576 + 1 bytes. The temporary stream
             // closes at the end of the statement, so the text is on disk before the pack is read.
             std::ofstream(r.maPack / "strings.en.txt", std::ios::app)
                 << "# " << std::string(1 << 20, 'x') << "\n";
         },
         [](P& r) { return r.Shown("strings.en.txt") + ": the strings file is too large ("; }, true},
    };
}
