// Opening resource packs from disk: a good minimal pack loads whole; each broken pack is refused with one
// line naming its file and line or id. The index and its pictures are here; the texts and the sounds have
// files of their own.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PackFixture.h"
#include "game/ResourceIds.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"

// Opens resource packs on disk, as they stand or after a change, and compares the loaded resources
// or the error texts with what is expected. Opening gives a manager or null and fills a list of
// errors. Single faults are table entries: this function joins the index cases from the end of the
// file with the text and sound cases, and the parameterised test breaks the pack, opens it and
// then works out the expected line. The separate tests cover the choice by language, exact pixels,
// several faults at once and the size budget.
std::vector<BrokenCase> BrokenPack::Cases() {
    std::vector<BrokenCase> aCases = BrokenIndexCases();
    // The loop variable is a function pointer, so a further table function must have the same
    // signature to join this list.
    for (auto* pPart : {&BrokenTextCases, &BrokenSoundCases}) {
        // Kept in a local because both iterators of the insert must come from one vector; two
        // calls would give iterators into two different temporaries.
        std::vector<BrokenCase> aPart = pPart();
        aCases.insert(aCases.end(), aPart.begin(), aPart.end());
    }
    return aCases;
}

namespace {

TEST_F(PackDir, MinimalPackLoadsEveryTextAndPicture) {
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), "de", GameResources(), aErrors);
    ASSERT_NE(pMgr, nullptr) << "errors:" << Join(aErrors);
    EXPECT_TRUE(aErrors.empty());
    // Equal counts show that nothing beyond the required ids was loaded either.
    EXPECT_EQ(pMgr->GetStrings().size(), GameResources().aStringIds.size());
    EXPECT_EQ(pMgr->GetBitmaps().size(), GameResources().aBitmapIds.size());
    EXPECT_TRUE(pMgr->GetSounds().empty()) << "a pack without sounds is valid and plays silent";
    ASSERT_NE(pMgr->FindString(7017), nullptr);
    EXPECT_EQ(*pMgr->FindString(7017), "de 7017");
    // These two pictures stand on the first and last line of the minimal index. Each is painted
    // with its own id as its colour, so a picture filed under the wrong id shows in the pixel
    // check.
    for (uint16_t nId : {uint16_t(17000), uint16_t(17033)}) {
        const Bitmap* pBitmap = pMgr->FindBitmap(nId);
        ASSERT_NE(pBitmap, nullptr) << "id " << nId;
        EXPECT_EQ(pBitmap->GetSizePixel(), Size(2, 2)) << "id " << nId;
        EXPECT_EQ(pBitmap->GetPixel(1, 1), uint32_t(nId)) << "id " << nId;
    }
}

TEST_F(PackDir, APictureGivenPerLanguageIsTheOneOfThatLanguageOrItsBase) {
    // Each picture has a colour of its own, so a single pixel tells which file was chosen.
    WritePng(maPack / "intro-de.png", 2, 2, 0xDE);
    WritePng(maPack / "intro-pt.png", 2, 2, 0x70);
    WritePng(maPack / "intro-br.png", 2, 2, 0xB2);
    // The helper is used here for picture lines: a fourth field names the language. The default
    // line for 17028 stays in the index, so one id may stand on several lines if their languages
    // differ.
    AddSound("bitmap 17028 intro-de.png de\nbitmap 17028 intro-pt.png pt\nbitmap 17028 intro-br.png pt_BR");
    // A language exists for the pack through its strings file, so these must be written before
    // opening; without them the pt and pt_BR picture lines would be refused as unknown languages.
    // Copying the English texts keeps every required id present.
    for (const char* pLang : {"pt", "pt_BR", "pt_PT"})
        WriteAll(maPack / (std::string("strings.") + pLang + ".txt"), ReadAll(maPack / "strings.en.txt"));
    const struct {
        const char* pLang;
        uint32_t nColour;
    } aCases[] = {
        {"en", 17028},                                   // the default picture
        {"de", 0xDE},  {"pt_BR", 0xB2}, {"pt_PT", 0x70}, // no picture of its own: its base language's
        {"pt", 0x70},
    };
    for (const auto& c : aCases) {
        std::vector<std::string> aErrors;
        std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), c.pLang, GameResources(), aErrors);
        ASSERT_NE(pMgr, nullptr) << c.pLang << ", errors:" << Join(aErrors);
        ASSERT_NE(pMgr->FindBitmap(17028), nullptr) << c.pLang;
        EXPECT_EQ(pMgr->FindBitmap(17028)->GetPixel(0, 0), c.nColour) << c.pLang;
        EXPECT_EQ(pMgr->FindBitmap(17000)->GetPixel(0, 0), 17000u)
            << c.pLang << ": other pictures as they were";
    }
}

// The choice goes by how near the picture's language is, not by where it stands in the index: the same
// pictures with the region first, the base language next and the default last.
TEST_F(PackDir, APictureGivenPerLanguageIsChosenWhereverItStandsInTheIndex) {
    WritePng(maPack / "intro-pt.png", 2, 2, 0x70);
    WritePng(maPack / "intro-br.png", 2, 2, 0xB2);
    // The default line is taken out first so that it can come back as the last of the three;
    // leaving it in would make the added one a duplicate.
    Edit("pack.txt", "bitmap 17028 b17028.png\n", "");
    AddSound("bitmap 17028 intro-br.png pt_BR\nbitmap 17028 intro-pt.png pt\nbitmap 17028 b17028.png");
    for (const char* pLang : {"pt", "pt_BR", "pt_PT"})
        WriteAll(maPack / (std::string("strings.") + pLang + ".txt"), ReadAll(maPack / "strings.en.txt"));
    // There is no German picture here, so "de" gets the default 17028. If the last usable line
    // simply won, pt_BR would get 17028 too instead of 0xB2.
    const struct {
        const char* pLang;
        uint32_t nColour;
    } aCases[] = {{"en", 17028}, {"de", 17028}, {"pt_BR", 0xB2}, {"pt_PT", 0x70}, {"pt", 0x70}};
    for (const auto& c : aCases) {
        std::vector<std::string> aErrors;
        std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), c.pLang, GameResources(), aErrors);
        ASSERT_NE(pMgr, nullptr) << c.pLang << ", errors:" << Join(aErrors);
        ASSERT_NE(pMgr->FindBitmap(17028), nullptr) << c.pLang;
        EXPECT_EQ(pMgr->FindBitmap(17028)->GetPixel(0, 0), c.nColour) << "the picture shown in " << c.pLang;
    }
}

TEST_F(PackDir, PicturesPerLanguageAreCheckedInEveryLanguage) {
    WriteAll(maPack / "intro-de.png", "not a picture");
    // A valid picture, so that the unknown language is the one fault of its line.
    WritePng(maPack / "intro-fr.png", 2, 2, 0xF4);
    AddSound("bitmap 17028 intro-de.png de\nbitmap 17028 intro-fr.png fr");
    // The line numbers are looked up in the edited index, so the test does not depend on how many
    // lines the minimal pack has.
    const int nDe = LineOf("pack.txt", "intro-de.png"), nFr = LineOf("pack.txt", "intro-fr.png");
    std::vector<std::string> aErrors;
    EXPECT_EQ(ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors), nullptr)
        << "a broken German picture also refuses the pack in English";
    ASSERT_EQ(aErrors.size(), 2u) << Join(aErrors);
    // rfind with position 0 tests for a prefix: it gives 0 just when the message starts with this
    // text. The decoder's own reason after the file name is left open.
    EXPECT_EQ(aErrors[0].rfind(Shown("pack.txt") + ":" + std::to_string(nDe) + ": intro-de.png ", 0), 0u)
        << aErrors[0];
    EXPECT_EQ(aErrors[1],
              Shown("pack.txt") + ":" + std::to_string(nFr) +
                  ": unknown language \"fr\": the pack has no strings.fr.txt (it has de, en) (id 17028)");
}

TEST_F(PackDir, PicturesDecodeToTheirExactPixels) {
    // Six pixels for a 3 x 2 picture. Unequal sides reveal swapped width and height, 0x102030
    // reveals swapped channels, and 0xFEFEFE beside 0xFFFFFF reveals any loss of precision.
    const std::vector<uint32_t> aPixels = {0xFFFFFF, 0x102030, 0xFEFEFE, 0x000000, 0xFF0000, 0x00FF00};
    std::string aWhy;
    ASSERT_TRUE(png::EncodeFile((maPack / "b17016.png").string(), aPixels.data(), Size(3, 2), aWhy)) << aWhy;
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors);
    ASSERT_NE(pMgr, nullptr) << "errors:" << Join(aErrors);
    const Bitmap* pBomb = pMgr->FindBitmap(17016);
    ASSERT_NE(pBomb, nullptr);
    EXPECT_EQ(pBomb->GetSizePixel(), Size(3, 2));
    EXPECT_EQ(pBomb->GetPixels(), aPixels);
}

TEST_F(PackDir, EveryProblemIsReportedInLineOrder) {
    fs::remove(maPack / "b17000.png");
    // The line now has five fields: bitmap, 17033, b17033.png, de and extra. Four would be
    // allowed, since a language may follow the file name.
    Edit("pack.txt", "bitmap 17033 b17033.png", "bitmap 17033 b17033.png de extra");
    // The message for this has no line number, as an absent text has no line to point at. It comes
    // after the errors of the index.
    Edit("strings.en.txt", "7001 \"en 7001\"\n", "");
    std::vector<std::string> aErrors;
    EXPECT_TRUE(ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors) == nullptr);
    const std::vector<std::string> aExpected = {
        Shown("pack.txt") + ":1: b17000.png is missing (id 17000)",
        Shown("pack.txt") + ":33: expected \"bitmap ID FILE\", got 5 fields (id 17033)",
        Shown("strings.en.txt") + ": no text for a required id (id 7001)",
    };
    // Comparing the whole list also shows that the unreadable line for 17033 does not bring a
    // second error about a missing required id.
    EXPECT_EQ(aErrors, aExpected) << "got:" << Join(aErrors);
}

TEST_F(PackDir, PicturesTogetherStayWithinTheBudget) {
    // The minimal pack: 33 PNG files of 2 x 2 pixels.
    uint64_t nBytes = 0;
    // The sizes are taken from the files, since they depend on how the encoder packs the pixels.
    for (uint16_t nId : GameResources().aBitmapIds)
        nBytes += fs::file_size(maPack / ("b" + std::to_string(nId) + ".png"));
    const uint64_t nPixels = 4 * GameResources().aBitmapIds.size();
    // The minimal index has one line per picture and starts with them, so the count is also the
    // line of the last picture.
    const int nLastLine = int(GameResources().aBitmapIds.size());
    // A total equal to the budget passes; one less is exceeded by the last picture. With 33
    // pictures of 4 pixels the total is 132: under a budget of 131, 32 pictures make 128 and fit,
    // and the 33rd is refused.
    struct Case {
        respack::PackBudget aBudget;
        std::string aError; // after "pack.txt:LAST: b17033.png "; empty when the pack loads
    } const aCases[] = {
        {{nBytes, nPixels}, ""},
        {{nBytes - 1, nPixels},
         "would take the pack's PNG files past " + std::to_string(nBytes - 1) + " bytes in all"},
        {{nBytes, nPixels - 1},
         "would take the pack's pictures past " + std::to_string(nPixels - 1) + " pixels in all"},
    };
    for (const Case& r : aCases) {
        std::vector<std::string> aErrors;
        // Called directly rather than through ResMgr, because this function takes the budget as an
        // argument.
        std::unique_ptr<ResMgr> pMgr =
            respack::OpenPack(maPack.string(), "en", GameResources(), aErrors, r.aBudget);
        std::vector<std::string> aExpected;
        if (!r.aError.empty())
            aExpected.push_back(Shown("pack.txt") + ":" + std::to_string(nLastLine) + ": b17033.png " +
                                r.aError + " (id 17033)");
        EXPECT_EQ(aErrors, aExpected)
            << "budget " << r.aBudget.nPngBytes << " bytes, " << r.aBudget.nPixels << " pixels";
        EXPECT_EQ(pMgr != nullptr, r.aError.empty());
    }
}

TEST_F(PackDir, MissingFolderIsOneLine) {
    std::vector<std::string> aErrors;
    const std::string aDir = (maRoot / "nowhere").string();
    EXPECT_TRUE(ResMgr::OpenPack(aDir, "en", GameResources(), aErrors) == nullptr);
    // The list holds this one entry, so a missing folder does not also bring complaints about the
    // index or the ids. The reason is the system's own error text.
    EXPECT_EQ(aErrors,
              std::vector<std::string>{aDir + ": cannot open the pack folder: No such file or directory"});
}

TEST_P(BrokenPack, IsRefusedWithItsMessage) {
    const BrokenCase& rCase = GetParam();
    rCase.aBreak(*this);
    // An ASSERT inside the case's function leaves that function but not this test, so a pack that
    // could not be broken as planned has to be caught here.
    if (HasFatalFailure())
        return;
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), rCase.pLang, GameResources(), aErrors);
    EXPECT_TRUE(pMgr == nullptr) << "the broken pack was accepted";
    // Worked out after the break, because the expected text may depend on the changed pack: a line
    // that was just added, or the resolved path of a file that was just moved.
    const std::string aExpected = rCase.aExpected(*this);
    ASSERT_EQ(aErrors.size(), 1u) << "expected one error\n  " << aExpected << "\ngot:" << Join(aErrors);
    // Cases with this flag fix the start of the message and leave its tail, such as a byte
    // position, open.
    if (rCase.bPrefix)
        EXPECT_EQ(aErrors[0].substr(0, aExpected.size()), aExpected) << "got\n  " << aErrors[0];
    else
        EXPECT_EQ(aErrors[0], aExpected);
}

// Runs the test above once per entry, so a case added to one of the three tables needs no further
// registration.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenPack, ::testing::ValuesIn(BrokenPack::Cases()), BrokenPack::Name);
} // namespace

// The index and its pictures.
std::vector<BrokenCase> BrokenIndexCases() {
    using P = PackDir;
    // Each entry holds a title, the change to the pack, the expected message and, where given, the
    // prefix flag. An entry must cause exactly one error, so a change that would bring a second
    // one needs care.
    return {
        {"missing bitmap id", [](P& r) { r.Edit("pack.txt", "bitmap 17016 b17016.png\n", ""); },
         [](P& r) {
             return r.Shown("pack.txt") + ": no bitmap for a required id (id 17016)";
         }},
        {"duplicate bitmap id",
         [](P& r) {
             // The case does not create x.png, yet the duplicate id is the one error expected: the
             // repeated line is not also reported for its file.
             r.Edit("pack.txt", "bitmap 17033 b17033.png", "bitmap 17033 b17033.png\nbitmap 17000 x.png");
         },
         [=](P& r) {
             return At(r, "pack.txt", "x.png") + "duplicate id, first given at line 1 (id 17000)";
         }},
        {"index line that does not parse",
         [](P& r) { r.Edit("pack.txt", "bitmap 17016 b17016.png", "bitmap 17016"); },
         [=](P& r) {
             // The id can still be read from the short line, so it is named in the message and
             // does not count as missing as well.
             return At(r, "pack.txt", "bitmap 17016") +
                    "expected \"bitmap ID FILE\", got 2 fields (id 17016)";
         }},
        {"index id that is not a number",
         [](P& r) {
             // The added id has a letter O in place of the zero. The correct line stays, so 17016
             // is still given and the bad number remains the single error.
             r.Edit("pack.txt", "bitmap 17016 b17016.png",
                    "bitmap 17016 b17016.png\nbitmap 17O16 b17016.png");
         },
         [=](P& r) {
             return At(r, "pack.txt", "17O16") + "id \"17O16\" is not a number";
         }},
        {"missing PNG", [](P& r) { fs::remove(r.maPack / "b17016.png"); },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") + "b17016.png is missing (id 17016)";
         }},
        {"truncated PNG",
         [](P& r) {
             const std::string a = ReadAll(r.maPack / "b17016.png");
             // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes
             // of the chunk before it.
             WriteAll(r.maPack / "b17016.png", a.substr(0, a.size() - 20));
         },
         [=](P& r) { return At(r, "pack.txt", "b17016") + "b17016.png is truncated (the file ends "; }, true},
        {"truncated PNG whose chunk type holds a line break",
         [](P& r) {
             const std::string a = ReadAll(r.maPack / "b17016.png");
             // The first 33 bytes are the 8-byte signature and the 25-byte IHDR chunk. The forged
             // header then claims 0x3E8, or 1000, data bytes, but 20 follow. The string needs its
             // explicit length of 8 because it starts with zero bytes. The three control
             // characters of the type must appear as question marks, which keeps the error on one
             // line.
             WriteAll(r.maPack / "b17016.png",
                      a.substr(0, 33) + std::string("\0\0\x03\xE8G\r\n\x1A", 8) + a.substr(33, 20));
         },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") +
                    "b17016.png is truncated (the file ends inside chunk G??? at byte 33) (id 17016)";
         }},
        {"damaged PNG",
         [](P& r) {
             std::string a = ReadAll(r.maPack / "b17016.png");
             // Skips the four letters of the type and two data bytes, then flips bits in the
             // third. Length and type stay valid, so the checksum is what fails.
             a[a.find("IDAT") + 6] ^= 0x55;
             WriteAll(r.maPack / "b17016.png", a);
         },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") + "b17016.png is damaged (bad checksum in chunk IDAT";
         },
         true},
        {"file that is not a PNG", [](P& r) { WriteAll(r.maPack / "b17016.png", "GIF89a not a png at all"); },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") +
                    "b17016.png is not a PNG file (no PNG signature) (id 17016)";
         }},
        {"picture 2049 pixels wide", [](P& r) { WritePng(r.maPack / "b17033.png", 2049, 1, 0); },
         [=](P& r) {
             // One pixel past the limit in width alone; with a height of 1 the picture is far too
             // small for its area to matter.
             return At(r, "pack.txt", "b17033") +
                    "b17033.png is 2049 x 1 pixels; at most 2048 x 2048 are allowed (id 17033)";
         }},
        {"reference with ..", [](P& r) { r.Edit("pack.txt", "b17016.png", "../b17016.png"); },
         [=](P& r) {
             // The message is about the name and not about a missing file, so the name must be
             // judged before the file is looked for.
             return At(r, "pack.txt", "b17016") +
                    "file name \"../b17016.png\" leaves the pack folder through '..' (id 17016)";
         }},
        {"absolute path", [](P& r) { r.Edit("pack.txt", "b17016.png", (r.maPack / "b17016.png").string()); },
         [=](P& r) {
             // The path leads to a real picture inside the pack and is refused all the same: the
             // form of the name decides, not where it ends up.
             return At(r, "pack.txt", "b17016") + "file name \"" + (r.maPack / "b17016.png").string() +
                    "\" is an absolute path, not one inside the pack folder (id 17016)";
         }},
        {"link pointing outside",
         [](P& r) {
             // The picture itself stays valid and merely moves, so its place is the sole reason to
             // refuse it. The link target is relative to the pack folder, which therefore has to
             // lie directly in maRoot.
             fs::rename(r.maPack / "b17016.png", r.maRoot / "outside.png");
             fs::create_symlink("../outside.png", r.maPack / "b17016.png");
         },
         [=](P& r) {
             // The message shows the resolved target, so the expected path is made canonical too;
             // otherwise a link higher up in maRoot would make them differ.
             return At(r, "pack.txt", "b17016") +
                    "b17016.png is a link that points outside the pack folder (to " +
                    fs::canonical(r.maRoot / "outside.png").string() + ") (id 17016)";
         }},
        {"FIFO in place of a PNG",
         [](P& r) {
             fs::remove(r.maPack / "b17016.png");
             // An ordinary blocking open of a FIFO for reading waits for a writer, and there is
             // none here. The file type must be checked without such an open, or the test would
             // hang.
             ASSERT_EQ(::mkfifo((r.maPack / "b17016.png").c_str(), 0600), 0);
         },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") + "b17016.png is not a regular file (id 17016)";
         }},
        {"PNG over 16 MiB", [](P& r) { fs::resize_file(r.maPack / "b17016.png", (16u << 20) + 1); },
         [=](P& r) {
             // The limit is 16 x 1024 x 1024 = 16777216 bytes and the file is one byte longer.
             // Growing it keeps the original picture at its start, so the size is what gets it
             // refused.
             return At(r, "pack.txt", "b17016") +
                    "b17016.png is too large (16777217 bytes; at most 16777216 are "
                    "allowed) (id 17016)";
         }},
        {"missing index", [](P& r) { fs::remove(r.maPack / "pack.txt"); },
         [](P& r) {
             // One error is expected here as well: without an index, the required ids are not
             // listed one by one as missing.
             return r.Shown("pack.txt") + ": the pack index is missing";
         }},
    };
}
