// Opening resource packs from disk: a good minimal pack loads whole; each broken pack is refused with one
// line naming its file and line or id.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/ResourceIds.h"
#include "media/PngCodec.h"
#include "support/ToolkitPrint.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ResPack.h"
#include "toolkit/ResPackParser.h"
#include "toolkit/WavFile.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& rPath) {
    std::ifstream aIn(rPath, std::ios::binary);
    std::ostringstream aOut;
    aOut << aIn.rdbuf();
    return aOut.str();
}

void WriteAll(const fs::path& rPath, const std::string& rText) {
    std::ofstream aOut(rPath, std::ios::binary | std::ios::trunc);
    aOut << rText;
}

void WritePng(const fs::path& rPath, int32_t nWidth, int32_t nHeight, uint32_t nColor) {
    std::vector<uint32_t> aPixels(size_t(nWidth) * nHeight, nColor);
    std::string aWhy;
    ASSERT_TRUE(png::EncodeFile(rPath.string(), aPixels.data(), Size(nWidth, nHeight), aWhy)) << aWhy;
}

// A WAV of nFrames 16-bit mono samples counting up from 1.
void WriteWav(const fs::path& rPath, size_t nFrames, int32_t nRate = 44100) {
    std::vector<int16_t> aSamples(nFrames);
    for (size_t i = 0; i < nFrames; ++i)
        aSamples[i] = int16_t(i + 1);
    WriteAll(rPath, respack::EncodeWav(aSamples.data(), aSamples.size(), nRate, 1));
}

std::string Join(const std::vector<std::string>& rLines) {
    std::string a;
    for (const std::string& r : rLines)
        a += "\n  " + r;
    return a.empty() ? " (none)" : a;
}

// A temporary folder holding "pack", a minimal complete pack (every required id, one 2 x 2 picture per
// bitmap id, English and German texts), and room beside it for files outside the pack.
class PackDir : public ::testing::Test {
public:
    void SetUp() override {
        std::string aTemplate = (fs::temp_directory_path() / "quorvan-pack-XXXXXX").string();
        ASSERT_NE(::mkdtemp(aTemplate.data()), nullptr);
        maRoot = aTemplate;
        maPack = maRoot / "pack";
        fs::create_directory(maPack);
        std::string aIndex;
        for (uint16_t nId : GameResources().aBitmapIds) {
            aIndex += "bitmap " + std::to_string(nId) + " b" + std::to_string(nId) + ".png\n";
            WritePng(maPack / ("b" + std::to_string(nId) + ".png"), 2, 2, nId);
        }
        WriteAll(maPack / "pack.txt", aIndex);
        for (const char* pLang : {"en", "de"}) {
            std::string aTexts;
            for (uint16_t nId : GameResources().aStringIds)
                aTexts += std::to_string(nId) + " \"" + pLang + " " + std::to_string(nId) + "\"\n";
            WriteAll(maPack / (std::string("strings.") + pLang + ".txt"), aTexts);
        }
    }
    void TearDown() override {
        std::error_code aEc;
        fs::remove_all(maRoot, aEc);
    }

    // Replaces the first occurrence of rOld in a pack file.
    void Edit(const std::string& rFile, const std::string& rOld, const std::string& rNew) {
        std::string aText = ReadAll(maPack / rFile);
        const size_t nAt = aText.find(rOld);
        ASSERT_NE(nAt, std::string::npos) << rOld << " not in " << rFile;
        aText.replace(nAt, rOld.size(), rNew);
        WriteAll(maPack / rFile, aText);
    }
    // The 1-based line of rFile on which rNeedle first appears.
    int LineOf(const std::string& rFile, const std::string& rNeedle) {
        std::istringstream aIn(ReadAll(maPack / rFile));
        std::string aLine;
        for (int n = 1; std::getline(aIn, aLine); ++n)
            if (aLine.find(rNeedle) != std::string::npos)
                return n;
        ADD_FAILURE() << rNeedle << " not in " << rFile;
        return 0;
    }
    std::string Shown(const std::string& rFile) const { return (maPack / rFile).string(); }
    // Appends lines to the index.
    void AddSound(const std::string& rLines) {
        std::ofstream(maPack / "pack.txt", std::ios::app) << rLines << "\n";
    }

    fs::path maRoot;
    fs::path maPack;
};

TEST_F(PackDir, MinimalPackLoadsEveryTextAndPicture) {
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), "de", GameResources(), aErrors);
    ASSERT_NE(pMgr, nullptr) << "errors:" << Join(aErrors);
    EXPECT_TRUE(aErrors.empty());
    EXPECT_EQ(pMgr->GetStrings().size(), GameResources().aStringIds.size());
    EXPECT_EQ(pMgr->GetBitmaps().size(), GameResources().aBitmapIds.size());
    EXPECT_TRUE(pMgr->GetSounds().empty()) << "a pack without sounds is valid and plays silent";
    ASSERT_NE(pMgr->FindString(7017), nullptr);
    EXPECT_EQ(*pMgr->FindString(7017), "de 7017");
    for (uint16_t nId : {uint16_t(17000), uint16_t(17033)}) {
        const Bitmap* pBitmap = pMgr->FindBitmap(nId);
        ASSERT_NE(pBitmap, nullptr) << "id " << nId;
        EXPECT_EQ(pBitmap->GetSizePixel(), Size(2, 2)) << "id " << nId;
        EXPECT_EQ(pBitmap->GetPixel(1, 1), uint32_t(nId)) << "id " << nId;
    }
}

TEST_F(PackDir, APictureGivenPerLanguageIsTheOneOfThatLanguageOrItsBase) {
    WritePng(maPack / "intro-de.png", 2, 2, 0xDE);
    WritePng(maPack / "intro-pt.png", 2, 2, 0x70);
    WritePng(maPack / "intro-br.png", 2, 2, 0xB2);
    AddSound("bitmap 17028 intro-de.png de\nbitmap 17028 intro-pt.png pt\nbitmap 17028 intro-br.png pt_BR");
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

TEST_F(PackDir, PicturesPerLanguageAreCheckedInEveryLanguage) {
    WriteAll(maPack / "intro-de.png", "not a picture");
    WritePng(maPack / "intro-fr.png", 2, 2, 0xF4);
    AddSound("bitmap 17028 intro-de.png de\nbitmap 17028 intro-fr.png fr");
    const int nDe = LineOf("pack.txt", "intro-de.png"), nFr = LineOf("pack.txt", "intro-fr.png");
    std::vector<std::string> aErrors;
    EXPECT_EQ(ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors), nullptr)
        << "a broken German picture also refuses the pack in English";
    ASSERT_EQ(aErrors.size(), 2u) << Join(aErrors);
    EXPECT_EQ(aErrors[0].rfind(Shown("pack.txt") + ":" + std::to_string(nDe) + ": intro-de.png ", 0), 0u)
        << aErrors[0];
    EXPECT_EQ(aErrors[1],
              Shown("pack.txt") + ":" + std::to_string(nFr) +
                  ": unknown language \"fr\": the pack has no strings.fr.txt (it has de, en) (id 17028)");
}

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

TEST_F(PackDir, PicturesDecodeToTheirExactPixels) {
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

TEST_F(PackDir, SoundsLoadWithTheirSamples) {
    fs::create_directory(maPack / "sound");
    WriteWav(maPack / "sound/a.wav", 3);
    WriteWav(maPack / "b.wav", 5, 22050);
    // A sound may share its id with a picture: the kinds are apart.
    std::ofstream(maPack / "pack.txt", std::ios::app) << "sound 27000 sound/a.wav\n\tsound  17000 b.wav\n";
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors);
    ASSERT_NE(pMgr, nullptr) << "errors:" << Join(aErrors);
    ASSERT_EQ(pMgr->GetSounds().size(), 2u);
    const Sound* pA = pMgr->FindSound(27000);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(pA->aSamples, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(pA->nRate, 44100);
    const Sound* pB = pMgr->FindSound(17000);
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->nRate, 22050);
    EXPECT_EQ(pB->Frames(), 5u);
    EXPECT_NE(pMgr->FindBitmap(17000), nullptr);
    EXPECT_EQ(pMgr->FindSound(27001), nullptr);
}

// One broken pack: what is done to the good pack, and the single line it must be refused with.
struct BrokenCase {
    const char* pName;
    std::function<void(PackDir&)> aBreak;
    std::function<std::string(PackDir&)> aExpected; // the whole line, or its start when bPrefix
    bool bPrefix = false;
    const char* pLang = "en";
};

// Shown in the test's name and in gtest's listing by its name.
void PrintTo(const BrokenCase& rCase, std::ostream* pOut) {
    *pOut << rCase.pName;
}

// Each broken pack is a test of its own: the good pack made afresh, broken, opened.
class BrokenPack : public PackDir, public ::testing::WithParamInterface<BrokenCase> {
public:
    static std::vector<BrokenCase> Cases();
    // "missing bitmap id" becomes missing_bitmap_id.
    static std::string Name(const ::testing::TestParamInfo<BrokenCase>& rInfo) {
        std::string aName;
        for (const char* p = rInfo.param.pName; *p; ++p)
            aName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return aName;
    }
};

std::vector<BrokenCase> BrokenPack::Cases() {
    using P = PackDir;
    auto At = [](P& r, const std::string& rFile, const std::string& rNeedle) {
        return r.Shown(rFile) + ":" + std::to_string(r.LineOf(rFile, rNeedle)) + ": ";
    };
    return {
        {"missing bitmap id", [](P& r) { r.Edit("pack.txt", "bitmap 17016 b17016.png\n", ""); },
         [](P& r) {
             return r.Shown("pack.txt") + ": no bitmap for a required id (id 17016)";
         }},
        {"missing string id", [](P& r) { r.Edit("strings.en.txt", "7021 \"en 7021\"\n", ""); },
         [](P& r) {
             return r.Shown("strings.en.txt") + ": no text for a required id (id 7021)";
         }},
        {"duplicate bitmap id",
         [](P& r) {
             r.Edit("pack.txt", "bitmap 17033 b17033.png", "bitmap 17033 b17033.png\nbitmap 17000 x.png");
         },
         [=](P& r) {
             return At(r, "pack.txt", "x.png") + "duplicate id, first given at line 1 (id 17000)";
         }},
        {"duplicate string id",
         [](P& r) { r.Edit("strings.en.txt", "7026 \"en 7026\"", "7026 \"x\"\n7001 \"y\""); },
         [=](P& r) {
             return At(r, "strings.en.txt", "7001 \"y\"") + "duplicate id, first given at line 1 (id 7001)";
         }},
        {"index line that does not parse",
         [](P& r) { r.Edit("pack.txt", "bitmap 17016 b17016.png", "bitmap 17016"); },
         [=](P& r) {
             return At(r, "pack.txt", "bitmap 17016") +
                    "expected \"bitmap ID FILE\", got 2 fields (id 17016)";
         }},
        {"index id that is not a number",
         [](P& r) {
             r.Edit("pack.txt", "bitmap 17016 b17016.png",
                    "bitmap 17016 b17016.png\nbitmap 17O16 b17016.png");
         },
         [=](P& r) {
             return At(r, "pack.txt", "17O16") + "id \"17O16\" is not a number";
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
        {"missing PNG", [](P& r) { fs::remove(r.maPack / "b17016.png"); },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") + "b17016.png is missing (id 17016)";
         }},
        {"truncated PNG",
         [](P& r) {
             const std::string a = ReadAll(r.maPack / "b17016.png");
             WriteAll(r.maPack / "b17016.png", a.substr(0, a.size() - 20));
         },
         [=](P& r) { return At(r, "pack.txt", "b17016") + "b17016.png is truncated (the file ends "; }, true},
        {"truncated PNG whose chunk type holds a line break",
         [](P& r) {
             const std::string a = ReadAll(r.maPack / "b17016.png");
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
             return At(r, "pack.txt", "b17033") +
                    "b17033.png is 2049 x 1 pixels; at most 2048 x 2048 are allowed (id 17033)";
         }},
        {"reference with ..", [](P& r) { r.Edit("pack.txt", "b17016.png", "../b17016.png"); },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") +
                    "file name \"../b17016.png\" leaves the pack folder through '..' (id 17016)";
         }},
        {"absolute path", [](P& r) { r.Edit("pack.txt", "b17016.png", (r.maPack / "b17016.png").string()); },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") + "file name \"" + (r.maPack / "b17016.png").string() +
                    "\" is an absolute path, not one inside the pack folder (id 17016)";
         }},
        {"link pointing outside",
         [](P& r) {
             fs::rename(r.maPack / "b17016.png", r.maRoot / "outside.png");
             fs::create_symlink("../outside.png", r.maPack / "b17016.png");
         },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") +
                    "b17016.png is a link that points outside the pack folder (to " +
                    fs::canonical(r.maRoot / "outside.png").string() + ") (id 17016)";
         }},
        {"strings file that is a link outside",
         [](P& r) {
             fs::rename(r.maPack / "strings.en.txt", r.maRoot / "strings.en.txt");
             fs::create_symlink(r.maRoot / "strings.en.txt", r.maPack / "strings.en.txt");
         },
         [](P& r) { return r.Shown("strings.en.txt") + ": the strings file is a link that points outside"; },
         true},
        {"FIFO in place of a PNG",
         [](P& r) {
             fs::remove(r.maPack / "b17016.png");
             ASSERT_EQ(::mkfifo((r.maPack / "b17016.png").c_str(), 0600), 0);
         },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") + "b17016.png is not a regular file (id 17016)";
         }},
        {"text that is not UTF-8",
         [](P& r) { r.Edit("strings.en.txt", "\"en 7021\"", "\"Game \xC3\x28over\""); },
         [=](P& r) {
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
             std::ofstream(r.maPack / "strings.en.txt", std::ios::app)
                 << "# " << std::string(1 << 20, 'x') << "\n";
         },
         [](P& r) { return r.Shown("strings.en.txt") + ": the strings file is too large ("; }, true},
        {"PNG over 16 MiB", [](P& r) { fs::resize_file(r.maPack / "b17016.png", (16u << 20) + 1); },
         [=](P& r) {
             return At(r, "pack.txt", "b17016") +
                    "b17016.png is too large (16777217 bytes; at most 16777216 are "
                    "allowed) (id 17016)";
         }},
        {"missing WAV", [](P& r) { r.AddSound("sound 27000 gone.wav"); },
         [=](P& r) {
             return At(r, "pack.txt", "gone.wav") + "gone.wav is missing (id 27000)";
         }},
        {"sound line without a file", [](P& r) { r.AddSound("sound 27000"); },
         [=](P& r) {
             return At(r, "pack.txt", "sound 27000") + "expected \"sound ID FILE\", got 2 fields (id 27000)";
         }},
        {"duplicate sound id",
         [](P& r) {
             WriteWav(r.maPack / "s.wav", 10);
             r.AddSound("sound 27000 s.wav\nsound 27000 t.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "t.wav") + "duplicate id, first given at line " +
                    std::to_string(r.LineOf("pack.txt", "s.wav")) + " (id 27000)";
         }},
        {"file that is not a WAV",
         [](P& r) {
             WritePng(r.maPack / "s.wav", 1, 1, 0);
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") + "s.wav is not a WAV file (no RIFF WAVE header) (id 27000)";
         }},
        {"truncated WAV",
         [](P& r) {
             WriteWav(r.maPack / "s.wav", 10);
             fs::resize_file(r.maPack / "s.wav", 50);
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") +
                    "s.wav is truncated (the file ends inside chunk data at byte 36) (id 27000)";
         }},
        {"WAV longer than ten seconds",
         [](P& r) {
             WriteWav(r.maPack / "s.wav", 80001, 8000);
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") + "s.wav lasts 10001 ms; at most 10000 are allowed (id 27000)";
         }},
        {"WAV over 4 MiB",
         [](P& r) {
             WriteWav(r.maPack / "s.wav", 10);
             fs::resize_file(r.maPack / "s.wav", (4u << 20) + 1);
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") +
                    "s.wav is too large (4194305 bytes; at most 4194304 are allowed) (id 27000)";
         }},
        {"WAV reference with ..", [](P& r) { r.AddSound("sound 27000 ../s.wav"); },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") +
                    "file name \"../s.wav\" leaves the pack folder through '..' (id 27000)";
         }},
        {"WAV link pointing outside",
         [](P& r) {
             WriteWav(r.maRoot / "outside.wav", 10);
             fs::create_symlink("../outside.wav", r.maPack / "s.wav");
             r.AddSound("sound 27000 s.wav");
         },
         [=](P& r) {
             return At(r, "pack.txt", "s.wav") + "s.wav is a link that points outside the pack folder (to " +
                    fs::canonical(r.maRoot / "outside.wav").string() + ") (id 27000)";
         }},
        {"missing index", [](P& r) { fs::remove(r.maPack / "pack.txt"); },
         [](P& r) {
             return r.Shown("pack.txt") + ": the pack index is missing";
         }},
    };
}

TEST_P(BrokenPack, IsRefusedWithItsMessage) {
    const BrokenCase& rCase = GetParam();
    rCase.aBreak(*this);
    if (HasFatalFailure())
        return;
    std::vector<std::string> aErrors;
    std::unique_ptr<ResMgr> pMgr = ResMgr::OpenPack(maPack.string(), rCase.pLang, GameResources(), aErrors);
    EXPECT_TRUE(pMgr == nullptr) << "the broken pack was accepted";
    const std::string aExpected = rCase.aExpected(*this);
    ASSERT_EQ(aErrors.size(), 1u) << "expected one error\n  " << aExpected << "\ngot:" << Join(aErrors);
    if (rCase.bPrefix)
        EXPECT_EQ(aErrors[0].substr(0, aExpected.size()), aExpected) << "got\n  " << aErrors[0];
    else
        EXPECT_EQ(aErrors[0], aExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenPack, ::testing::ValuesIn(BrokenPack::Cases()), BrokenPack::Name);

TEST_F(PackDir, EveryProblemIsReportedInLineOrder) {
    fs::remove(maPack / "b17000.png");
    Edit("pack.txt", "bitmap 17033 b17033.png", "bitmap 17033 b17033.png de extra");
    Edit("strings.en.txt", "7001 \"en 7001\"\n", "");
    std::vector<std::string> aErrors;
    EXPECT_TRUE(ResMgr::OpenPack(maPack.string(), "en", GameResources(), aErrors) == nullptr);
    const std::vector<std::string> aExpected = {
        Shown("pack.txt") + ":1: b17000.png is missing (id 17000)",
        Shown("pack.txt") + ":33: expected \"bitmap ID FILE\", got 5 fields (id 17033)",
        Shown("strings.en.txt") + ": no text for a required id (id 7001)",
    };
    EXPECT_EQ(aErrors, aExpected) << "got:" << Join(aErrors);
}

TEST_F(PackDir, PicturesTogetherStayWithinTheBudget) {
    // The minimal pack: 33 PNG files of 2 x 2 pixels.
    uint64_t nBytes = 0;
    for (uint16_t nId : GameResources().aBitmapIds)
        nBytes += fs::file_size(maPack / ("b" + std::to_string(nId) + ".png"));
    const uint64_t nPixels = 4 * GameResources().aBitmapIds.size();
    const int nLastLine = int(GameResources().aBitmapIds.size());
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

TEST_F(PackDir, SoundsTogetherStayWithinTheBudget) {
    WriteWav(maPack / "s1.wav", 100);
    WriteWav(maPack / "s2.wav", 100);
    WriteWav(maPack / "s3.wav", 100);
    AddSound("sound 27000 s1.wav\nsound 27001 s2.wav\nsound 27002 s3.wav");
    const uint64_t nOne = fs::file_size(maPack / "s1.wav");
    respack::PackBudget aBudget;
    aBudget.nWavBytes = 2 * nOne + 1;
    std::vector<std::string> aErrors;
    EXPECT_TRUE(respack::OpenPack(maPack.string(), "en", GameResources(), aErrors, aBudget) == nullptr);
    EXPECT_EQ(aErrors, std::vector<std::string>{Shown("pack.txt") + ":" +
                                                std::to_string(LineOf("pack.txt", "s3.wav")) +
                                                ": s3.wav would take the pack's WAV files past " +
                                                std::to_string(2 * nOne + 1) + " bytes in all (id 27002)"});
}

TEST_F(PackDir, MissingFolderIsOneLine) {
    std::vector<std::string> aErrors;
    const std::string aDir = (maRoot / "nowhere").string();
    EXPECT_TRUE(ResMgr::OpenPack(aDir, "en", GameResources(), aErrors) == nullptr);
    EXPECT_EQ(aErrors,
              std::vector<std::string>{aDir + ": cannot open the pack folder: No such file or directory"});
}

TEST_F(PackDir, ListsOnlyWellNamedLanguages) {
    WriteAll(maPack / "strings.pt_BR.txt", "");
    WriteAll(maPack / "strings.EN.txt", "");
    WriteAll(maPack / "strings..txt", "");
    WriteAll(maPack / "strings.en.txt.bak", "");
    EXPECT_EQ(respack::ListLanguages(maPack.string()), (std::vector<std::string>{"de", "en", "pt_BR"}));
}

} // namespace
