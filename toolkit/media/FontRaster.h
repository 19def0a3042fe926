#pragma once
// The glyph rasteriser behind DrawText, GetTextWidth and GetTextHeight. One of the media interfaces
// (with PngCodec.h): the toolkit core draws text only through it and never sees a font library.
//
// The build links exactly one implementation (toolkit/media/CMakeLists.txt, QUORVAN_MEDIA): native/
// uses SDL_ttf and fontconfig. An implementation provides FontRaster::Create and a class derived from
// FontRaster that keeps what it opens (faces, rendered runs) in the object itself, not in globals: the
// loop context owns one FontRaster, and a test that resets the loop gets a fresh one. A face that
// cannot be found draws nothing, and is reported once per FontRaster on stderr, as one line.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class FontRaster {
public:
    // A rendered line of text: nWidth x nHeight coverage values (0 none .. 255 full), row by row. The
    // pointer stays valid until the next call on the same FontRaster.
    struct TextRun {
        int32_t nWidth = 0;
        int32_t nHeight = 0;
        const uint8_t* pCoverage = nullptr;
    };

    // Makes the build's rasteriser. Opens nothing yet: faces are opened on first use.
    static std::unique_ptr<FontRaster> Create();
    // Which rasteriser the build draws text with, and its libraries' versions ("stb_truetype",
    // "SDL_ttf 2.20.2, FreeType 2.13.2"): two builds that name the same one draw the same glyphs from
    // the same face. A replay's journal notes it, as its pictures hold text drawn by it.
    static std::string Identity();
    virtual ~FontRaster() = default;

    // Renders rUtf8 in the face (rFamily empty: the default face) at nPixelHeight. False when no face
    // can be found or the text is empty; rRun then has width 0.
    virtual bool Render(const std::string& rFamily, int32_t nPixelHeight, const std::string& rUtf8,
                        TextRun& rRun) = 0;
    // Width in pixels of rUtf8 as Render would draw it; 0 without a face.
    virtual int32_t TextWidth(const std::string& rFamily, int32_t nPixelHeight, const std::string& rUtf8) = 0;
    // The number of leading bytes of aUtf8 that hold the characters starting less than nWidth pixels
    // from the text's origin (advances summed as Render places them, to within a pixel or two of
    // kerning). Looks at no more of the text than that, so that drawing a long text costs what shows of
    // it. Cuts only between characters; 0 without a face.
    virtual size_t CharsBefore(const std::string& rFamily, int32_t nPixelHeight, std::string_view aUtf8,
                               int32_t nWidth) = 0;
    // Where the pen stands after aUtf8, in whole pixels: the advances and kerning summed as CharsBefore
    // sums them. 0 without a face.
    virtual int32_t Advance(const std::string& rFamily, int32_t nPixelHeight, std::string_view aUtf8) = 0;
    // Height of one line of the face; nPixelHeight when no face is found.
    virtual int32_t LineHeight(const std::string& rFamily, int32_t nPixelHeight) = 0;
};
