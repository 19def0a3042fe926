#pragma once
// What the resource pack tests share: a temporary folder holding a minimal complete pack, the files written
// into it, and the table of broken packs (each area of the pack adds its own cases).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/ResourceIds.h"
#include "media/PngCodec.h"
#include "support/ToolkitPrint.h"
#include "toolkit/ResPackParser.h"
#include "toolkit/WavFile.h"

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& rPath) {
    std::ifstream aIn(rPath, std::ios::binary);
    std::ostringstream aOut;
    aOut << aIn.rdbuf();
    return aOut.str();
}

inline void WriteAll(const fs::path& rPath, const std::string& rText) {
    std::ofstream aOut(rPath, std::ios::binary | std::ios::trunc);
    aOut << rText;
}

inline void WritePng(const fs::path& rPath, int32_t nWidth, int32_t nHeight, uint32_t nColor) {
    std::vector<uint32_t> aPixels(size_t(nWidth) * nHeight, nColor);
    std::string aWhy;
    ASSERT_TRUE(png::EncodeFile(rPath.string(), aPixels.data(), Size(nWidth, nHeight), aWhy)) << aWhy;
}

// A WAV of nFrames 16-bit mono samples counting up from 1.
inline void WriteWav(const fs::path& rPath, size_t nFrames, int32_t nRate = 44100) {
    std::vector<int16_t> aSamples(nFrames);
    for (size_t i = 0; i < nFrames; ++i)
        aSamples[i] = int16_t(i + 1);
    WriteAll(rPath, respack::EncodeWav(aSamples.data(), aSamples.size(), nRate, 1));
}

inline std::string Join(const std::vector<std::string>& rLines) {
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

// One broken pack: what is done to the good pack, and the single line it must be refused with.
struct BrokenCase {
    const char* pName;
    std::function<void(PackDir&)> aBreak;
    std::function<std::string(PackDir&)> aExpected; // the whole line, or its start when bPrefix
    bool bPrefix = false;
    const char* pLang = "en";
};

// Shown in the test's name and in gtest's listing by its name.
inline void PrintTo(const BrokenCase& rCase, std::ostream* pOut) {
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

// "FILE:LINE: " of the first line of rFile that holds rNeedle, as an error names it.
inline std::string At(PackDir& r, const std::string& rFile, const std::string& rNeedle) {
    return r.Shown(rFile) + ":" + std::to_string(r.LineOf(rFile, rNeedle)) + ": ";
}

// The broken packs of the index and its pictures, of the texts, of the sounds.
std::vector<BrokenCase> BrokenIndexCases();
std::vector<BrokenCase> BrokenTextCases();
std::vector<BrokenCase> BrokenSoundCases();
