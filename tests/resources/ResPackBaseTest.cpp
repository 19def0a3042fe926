// Packs that change another: a "base NAME" line, then only the pictures, sounds and texts that differ.
// The fixture's complete pack ("pack") is the base; each mod is a folder beside it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PackFixture.h"
#include "game/ResourceIds.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"

namespace {

// Opens packs that stand on a base and checks either what can be found in the result or the exact
// lines they are refused with. A test writes its mod folder with Mod, adds pictures or strings
// files to it, and then calls Open, which hands ResMgr::OpenPack the game's list of required ids.
// SetUp builds a fresh root for each test, so a test may edit or even move the base without
// touching another. Errors go to a vector that the test owns, while warnings gather in the
// fixture's maWarnings.
class ModPack : public PackDir {
public:
    // A pack folder NAME beside the base holding pack.txt with rIndex.
    fs::path Mod(const std::string& rName, const std::string& rIndex) {
        // Calling this again with the same name is allowed: create_directories accepts an existing
        // folder and WriteAll truncates the old index. Other files in the folder stay, so a second
        // index sees the pictures and texts of the first.
        const fs::path aDir = maRoot / rName;
        fs::create_directories(aDir);
        WriteAll(aDir / "pack.txt", rIndex);
        return aDir;
    }
    // With rBases empty, a base is looked for beside the mod, which is where SetUp puts "pack".
    // Otherwise rBases is the folder whose subfolders are the installed packs.
    std::unique_ptr<ResMgr> Open(const fs::path& rDir, const std::string& rLang,
                                 std::vector<std::string>& rErrors, const std::string& rBases = "") {
        return ResMgr::OpenPack(rDir.string(), rLang, GameResources(), rErrors, &maWarnings, rBases);
    }
    std::vector<std::string> maWarnings;
};

TEST_F(ModPack, OnePictureModShowsItsPictureOverTheBase) {
    const fs::path aMod = Mod("mod", "# a new ship\nbase pack\nbitmap 17006 ship.png\n");
    // The base's pictures are 2 x 2, so a size of 3 x 4 already tells which of the two was loaded.
    WritePng(aMod / "ship.png", 3, 4, 0x00FF00);
    for (const char* pLang : {"en", "de"}) {
        std::vector<std::string> aErrors;
        std::unique_ptr<ResMgr> pMgr = Open(aMod, pLang, aErrors);
        ASSERT_NE(pMgr, nullptr) << pLang << ":" << Join(aErrors);
        EXPECT_TRUE(maWarnings.empty()) << Join(maWarnings);
        // The mod's 17006 takes the place of the base's entry, so the count stays that of the
        // required ids and does not grow by one.
        EXPECT_EQ(pMgr->GetBitmaps().size(), GameResources().aBitmapIds.size());
        const Bitmap* pShip = pMgr->FindBitmap(17006);
        ASSERT_NE(pShip, nullptr);
        EXPECT_EQ(pShip->GetSizePixel(), Size(3, 4));
        // (2, 3) is the last pixel of a 3 x 4 picture, so the whole picture must have been read.
        EXPECT_EQ(pShip->GetPixel(2, 3), 0x00FF00u);
        const Bitmap* pOther = pMgr->FindBitmap(17005);
        ASSERT_NE(pOther, nullptr);
        // SetUp paints each base picture in the colour equal to its id, which is why 17005 is the
        // expected pixel.
        EXPECT_EQ(pOther->GetPixel(0, 0), 17005u) << "the base's picture";
        ASSERT_NE(pMgr->FindString(7017), nullptr);
        EXPECT_EQ(*pMgr->FindString(7017), std::string(pLang) + " 7017");
    }
}

TEST_F(ModPack, ModTextsReplaceTheirIdsAndAddTheirLanguages) {
    // A base line alone is a complete index; the pictures then all come from the base.
    const fs::path aMod = Mod("mod", "base pack\n");
    WriteAll(aMod / "strings.de.txt", "7017 \"Neu\"\n");
    WriteAll(aMod / "strings.fr.txt", "7017 \"Nouveau\"\n");
    // The list joins both packs in sorted order: "de" is in both and is named once, "en" comes
    // from the base and "fr" from the mod.
    EXPECT_EQ(respack::ListPackLanguages(aMod.string()), (std::vector<std::string>{"de", "en", "fr"}));
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = Open(aMod, "de", aErrors);
    ASSERT_NE(pMgr, nullptr) << Join(aErrors);
    EXPECT_EQ(*pMgr->FindString(7017), "Neu");
    EXPECT_EQ(*pMgr->FindString(7018), "de 7018") << "an id the mod leaves alone comes from the base";
    pMgr = Open(aMod, "en", aErrors);
    ASSERT_NE(pMgr, nullptr) << Join(aErrors);
    EXPECT_EQ(*pMgr->FindString(7017), "en 7017");
    // A language only the mod has lacks every other text; each is missing from the mod's file.
    pMgr = Open(aMod, "fr", aErrors);
    EXPECT_EQ(pMgr, nullptr);
    // The base has no French file, so of the required texts only 7017 is there, hence the one
    // subtracted.
    ASSERT_EQ(aErrors.size(), GameResources().aStringIds.size() - 1) << Join(aErrors);
    // rfind with position 0 matches only at the start, so this compares the beginning of the line
    // and leaves its end open.
    EXPECT_EQ(aErrors[0].rfind((aMod / "strings.fr.txt").string() + ": no text for a required id", 0), 0u)
        << aErrors[0];
}

TEST_F(ModPack, AModGivingAnIdReplacesAllOfItsLanguages) {
    // The base now has two pictures for 17028, a default and a German one. If the mod's line
    // replaced only the default, opening in "de" would still show 0xDE instead of 0x1234.
    WritePng(maPack / "intro-de.png", 2, 2, 0xDE);
    // AddSound appends whatever line it is given to the base's index, so it serves for a bitmap
    // line too.
    AddSound("bitmap 17028 intro-de.png de");
    const fs::path aMod = Mod("mod", "base pack\nbitmap 17028 intro.png\n");
    WritePng(aMod / "intro.png", 2, 2, 0x1234);
    for (const char* pLang : {"en", "de"}) {
        std::vector<std::string> aErrors;
        std::unique_ptr<ResMgr> pMgr = Open(aMod, pLang, aErrors);
        ASSERT_NE(pMgr, nullptr) << Join(aErrors);
        EXPECT_EQ(pMgr->FindBitmap(17028)->GetPixel(0, 0), 0x1234u) << pLang;
    }
}

TEST_F(ModPack, ProblemsNameTheFileThatHoldsThem) {
    // Only the index line changes; b17016.png stays in the folder, but nothing refers to it.
    Edit("pack.txt", "b17016.png", "gone.png");
    const fs::path aMod = Mod("mod", "base pack\n\nbitmap 17006 missing.png\nbitmap 9 x.png\n");
    // The picture for id 9 exists, so the unused id is the only thing to report about that line,
    // and it gives a warning and not an error.
    WritePng(aMod / "x.png", 1, 1, 9);
    WriteAll(aMod / "strings.en.txt", "7017 \"" + std::string(300, 'x') + "\"\n");
    std::vector<std::string> aErrors;
    EXPECT_EQ(Open(aMod, "en", aErrors), nullptr);
    const std::string aModIndex = (aMod / "pack.txt").string();
    ASSERT_EQ(aErrors.size(), 3u) << Join(aErrors);
    EXPECT_EQ(aErrors[0], aModIndex + ":3: missing.png is missing (id 17006)");
    EXPECT_EQ(aErrors[1], At(*this, "pack.txt", "gone.png") + "gone.png is missing (id 17016)");
    EXPECT_EQ(aErrors[2].rfind((aMod / "strings.en.txt").string() + ":1: text too long", 0), 0u)
        << aErrors[2];
    ASSERT_EQ(maWarnings.size(), 1u) << Join(maWarnings);
    EXPECT_EQ(maWarnings[0], aModIndex + ":4: warning: the game does not use this bitmap id (id 9)");
}

TEST_F(ModPack, BasesAreFoundInTheGivenFolderOfInstalledPacks) {
    const fs::path aInstalled = maRoot / "installed";
    fs::create_directories(aInstalled);
    // From here on maPack names a folder that is gone, so helpers such as Edit and LineOf cannot
    // be used in this test. TearDown removes maRoot and with it the moved pack.
    fs::rename(maPack, aInstalled / "default");
    const fs::path aMod = Mod("mod", "base default\n");
    std::vector<std::string> aErrors;
    EXPECT_EQ(Open(aMod, "en", aErrors), nullptr) << "not beside the mod";
    ASSERT_EQ(aErrors.size(), 1u) << Join(aErrors);
    // The mod's index is named by the path it was opened with, the folder searched for the base by
    // its resolved path, hence canonical for the second part only.
    EXPECT_EQ(aErrors[0], (aMod / "pack.txt").string() +
                              ":1: base pack \"default\" is not an installed pack: " +
                              fs::canonical(maRoot).string() + "/default is not a folder");
    EXPECT_NE(Open(aMod, "en", aErrors, aInstalled.string()), nullptr) << Join(aErrors);
}

// A chain of bases up to the limit stands; one more is refused at the line that asks for it.
TEST_F(ModPack, ChainOfBasesStopsAtItsLimit) {
    std::string aBelow = "pack";
    // Pack m1 stands on "pack", m2 on m1 and so on, so opening m<i> walks through i bases.
    for (size_t i = 1; i <= respack::MAX_BASE_PACKS + 1; ++i) {
        const std::string aName = "m" + std::to_string(i);
        const fs::path aMod = Mod(aName, "base " + aBelow + "\n");
        std::vector<std::string> aErrors;
        std::unique_ptr<ResMgr> pMgr = Open(aMod, "en", aErrors);
        if (i <= respack::MAX_BASE_PACKS) {
            EXPECT_NE(pMgr, nullptr) << i << " bases:" << Join(aErrors);
        } else {
            EXPECT_EQ(pMgr, nullptr) << i << " bases";
            ASSERT_EQ(aErrors.size(), 1u) << Join(aErrors);
            // With a limit of 4, opening m5 takes m4, m3, m2 and m1 as bases; "pack" would be the
            // fifth. The line that asks for it is in m1, so m1's index is named and not that of
            // the opened pack.
            EXPECT_EQ(aErrors[0], (maRoot / "m1" / "pack.txt").string() +
                                      ":1: base pack \"pack\" is one base too many: a pack may stand on at "
                                      "most 4 base packs in a row");
        }
        aBelow = aName;
    }
}

// Each broken base is refused with one line naming the index line; nothing else of the pack is judged
// (what a missing base would give is not known).
TEST_F(ModPack, BrokenBasesAreRefusedWithFileAndLine) {
    const std::string aLong(respack::MAX_PACK_NAME_BYTES + 1, 'n');
    WriteAll(maRoot / "plain-file", "not a pack\n");
    // Mod always writes an index, so it is removed again to leave a folder that exists but holds
    // no pack.txt.
    Mod("noindex", "");
    fs::remove(maRoot / "noindex" / "pack.txt");
    Mod("other", "base mod\n"); // leads back to the mod
    const struct {
        std::string aIndex;
        std::string aExpected; // after "mod/pack.txt:"
    } aCases[] = {
        {"base ../pack\n",
         "1: base pack \"../pack\" is not a pack name (letters, digits, '-', '_' and '.' only; no paths)"},
        {"base /tmp\n",
         "1: base pack \"/tmp\" is not a pack name (letters, digits, '-', '_' and '.' only; no paths)"},
        {"base ..\n", "1: base pack \"..\" must not start with '.'"},
        {"base .hidden\n", "1: base pack \".hidden\" must not start with '.'"},
        {"base b\xC3\xA4se\n",
         "1: base pack \"b\\xC3\\xA4se\" is not a pack name (letters, digits, '-', '_' and '.' only; no "
         "paths)"},
        {"base\n", "1: expected \"base NAME\", got 1 fields"},
        {"base pack other\n", "1: expected \"base NAME\", got 3 fields"},
        {"base pack\nbase pack\n", "2: a second base pack; the first is given at line 1"},
        {"# mine\nbase nothere\n", "2: base pack \"nothere\" is not an installed pack: " +
                                       fs::canonical(maRoot).string() + "/nothere is not a folder"},
        {"base plain-file\n", "1: base pack \"plain-file\" is not an installed pack: " +
                                  fs::canonical(maRoot).string() + "/plain-file is not a folder"},
        {"base mod\n", "1: base pack \"mod\" leads back to " + (maRoot / "mod").string() +
                           ", which the chain of bases holds already"},
        {"base " + aLong + "\n", "1: base pack \"" + aLong + "\" must be 1 to 64 bytes long"},
    };
    for (const auto& c : aCases) {
        const fs::path aMod = Mod("mod", c.aIndex);
        std::vector<std::string> aErrors;
        EXPECT_EQ(Open(aMod, "en", aErrors), nullptr) << c.aIndex;
        // Comparing the joined lists checks the number of errors and their text at once, and a
        // failure prints both lists.
        EXPECT_EQ(Join(aErrors), Join({(aMod / "pack.txt").string() + ":" + c.aExpected})) << c.aIndex;
    }
    // A loop through another pack is named at the line that closes it.
    const fs::path aMod = Mod("mod", "base other\n");
    std::vector<std::string> aErrors;
    EXPECT_EQ(Open(aMod, "en", aErrors), nullptr);
    EXPECT_EQ(Join(aErrors), Join({(fs::canonical(maRoot) / "other" / "pack.txt").string() +
                                   ":1: base pack \"mod\" leads back to " + aMod.string() +
                                   ", which the chain of bases holds already"}));
    // A base without an index says so, naming the base's own index.
    Mod("mod", "base noindex\n");
    EXPECT_EQ(Open(aMod, "en", aErrors), nullptr);
    // aErrors still holds the loop's message from the open before, so this comparison also
    // requires each open to start with an empty error list. The message has no line number, as
    // there is no index to point into.
    EXPECT_EQ(Join(aErrors),
              Join({fs::canonical(maRoot).string() + "/noindex/pack.txt: the pack index is missing"}));
}

// The longest pack name is a name; one byte more is not (counted in bytes: names are plain ASCII).
TEST(PackName, LongestNameIsAcceptedOneMoreIsRefused) {
    std::string aWhy;
    EXPECT_TRUE(respack::IsValidPackName(std::string(respack::MAX_PACK_NAME_BYTES, 'a'), aWhy)) << aWhy;
    EXPECT_FALSE(respack::IsValidPackName(std::string(respack::MAX_PACK_NAME_BYTES + 1, 'a'), aWhy));
    // A dot is refused only at the start of a name, so "2.1" inside one is fine.
    EXPECT_TRUE(respack::IsValidPackName("my-mod_2.1", aWhy)) << aWhy;
    EXPECT_FALSE(respack::IsValidPackName("", aWhy));
}

} // namespace
