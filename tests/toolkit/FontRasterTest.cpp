// The native glyph rasteriser opens the default family's file without fontconfig where the font
// package puts it: the face is the one fontconfig finds for that family, so texts come out the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "media/FontRaster.h"

namespace {

struct Drawn {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nLine = 0;
    int32_t nAdvance = 0;
    std::vector<uint8_t> aCoverage;
};

Drawn Draw(FontRaster& rRaster, const std::string& rFamily, int32_t nPixels, const std::string& rText) {
    Drawn a;
    FontRaster::TextRun aRun;
    if (rRaster.Render(rFamily, nPixels, rText, aRun)) {
        a.nWidth = aRun.nWidth;
        a.nHeight = aRun.nHeight;
        a.aCoverage.assign(aRun.pCoverage, aRun.pCoverage + size_t(aRun.nWidth) * size_t(aRun.nHeight));
    }
    a.nLine = rRaster.LineHeight(rFamily, nPixels);
    a.nAdvance = rRaster.Advance(rFamily, nPixels, rText);
    return a;
}

} // namespace

TEST(NativeFontRaster, DefaultFaceWithoutFontconfigDrawsAsTheFaceFontconfigFinds) {
    const char* pConfig = "/etc/fonts/fonts.conf";
    if (::access(pConfig, R_OK) != 0 || std::getenv("FONTCONFIG_FILE"))
        GTEST_SKIP() << "no system font configuration to compare with";
    const std::string aText = "Level 10: Score 1234, Wg";
    std::unique_ptr<FontRaster> pDirect = FontRaster::Create();
    // A configuration named in the environment is always asked: the same system one here.
    setenv("FONTCONFIG_FILE", pConfig, 1);
    std::unique_ptr<FontRaster> pAsked = FontRaster::Create();
    for (const std::string& rFamily : {std::string(), std::string("DejaVu Sans")}) {
        for (int32_t nPixels : {12, 16, 40}) {
            SCOPED_TRACE("family '" + rFamily + "' at " + std::to_string(nPixels));
            unsetenv("FONTCONFIG_FILE");
            const Drawn aDirect = Draw(*pDirect, rFamily, nPixels, aText);
            setenv("FONTCONFIG_FILE", pConfig, 1);
            const Drawn aAsked = Draw(*pAsked, rFamily, nPixels, aText);
            ASSERT_GT(aDirect.nWidth, 0);
            EXPECT_EQ(aDirect.nWidth, aAsked.nWidth);
            EXPECT_EQ(aDirect.nHeight, aAsked.nHeight);
            EXPECT_EQ(aDirect.nLine, aAsked.nLine);
            EXPECT_EQ(aDirect.nAdvance, aAsked.nAdvance);
            EXPECT_TRUE(aDirect.aCoverage == aAsked.aCoverage) << "the glyphs differ";
        }
    }
    unsetenv("FONTCONFIG_FILE");
}
