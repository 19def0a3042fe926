// The native glyph rasteriser: SDL_ttf renders, fontconfig finds the face files (the default face is
// looked for where its package puts it first).
#include "media/FontRaster.h"

#include <SDL_ttf.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr const char* kDefaultFamily = "DejaVu Sans";
#ifndef QUORVAN_DEFAULT_FONT_FILE
#define QUORVAN_DEFAULT_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
constexpr size_t kMaxCachedRuns = 512;

// The font libraries are set up once per process; they keep their own state from then on. fontconfig
// reads its configuration and caches when it is set up (some 7 ms and a few hundred kilobytes), so it
// is set up only when a face is looked for through it; the default face, where its package puts it,
// needs it not at all. The library itself (with its XML parser) is loaded then too, not with the
// program: a game that shows only the default face never maps it.
bool RendererReady() {
    static const bool bReady = TTF_WasInit() || TTF_Init() == 0;
    return bReady;
}

// The fontconfig functions the lookup calls.
struct Fontconfig {
    decltype(&FcInit) pInit = nullptr;
    decltype(&FcNameParse) pNameParse = nullptr;
    decltype(&FcPatternAddDouble) pPatternAddDouble = nullptr;
    decltype(&FcPatternAddBool) pPatternAddBool = nullptr;
    decltype(&FcConfigSubstitute) pConfigSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) pDefaultSubstitute = nullptr;
    decltype(&FcFontMatch) pFontMatch = nullptr;
    decltype(&FcPatternDestroy) pPatternDestroy = nullptr;
    decltype(&FcPatternGetString) pPatternGetString = nullptr;
    decltype(&FcPatternGetInteger) pPatternGetInteger = nullptr;
};

template <typename T>
bool Resolve(void* pLibrary, const char* pName, T& rFunction) {
    rFunction = reinterpret_cast<T>(::dlsym(pLibrary, pName));
    return rFunction != nullptr;
}

// fontconfig, loaded and set up on first use; null when it cannot be (no such library, or it cannot
// read its configuration): faces are then found only where their package puts them.
const Fontconfig* FontconfigReady() {
    static const Fontconfig* const pReady = []() -> const Fontconfig* {
        // Kept for the life of the process, as fontconfig keeps its configuration.
        void* pLibrary = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!pLibrary)
            return nullptr;
        static Fontconfig aFc;
        const bool bAll = Resolve(pLibrary, "FcInit", aFc.pInit) &&
                          Resolve(pLibrary, "FcNameParse", aFc.pNameParse) &&
                          Resolve(pLibrary, "FcPatternAddDouble", aFc.pPatternAddDouble) &&
                          Resolve(pLibrary, "FcPatternAddBool", aFc.pPatternAddBool) &&
                          Resolve(pLibrary, "FcConfigSubstitute", aFc.pConfigSubstitute) &&
                          Resolve(pLibrary, "FcDefaultSubstitute", aFc.pDefaultSubstitute) &&
                          Resolve(pLibrary, "FcFontMatch", aFc.pFontMatch) &&
                          Resolve(pLibrary, "FcPatternDestroy", aFc.pPatternDestroy) &&
                          Resolve(pLibrary, "FcPatternGetString", aFc.pPatternGetString) &&
                          Resolve(pLibrary, "FcPatternGetInteger", aFc.pPatternGetInteger);
        if (!bAll || !aFc.pInit())
            return nullptr;
        return &aFc;
    }();
    return pReady;
}

// The default family's file where the font package puts it, for a face of the default family, unless
// the environment names a font configuration of its own (which is then asked as for any family).
// Empty when it is not there.
std::string KnownDefaultFile(const std::string& rFamily) {
    if (rFamily != kDefaultFamily || std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH") ||
        std::getenv("FONTCONFIG_SYSROOT"))
        return {};
    return ::access(QUORVAN_DEFAULT_FONT_FILE, R_OK) == 0 ? std::string(QUORVAN_DEFAULT_FONT_FILE)
                                                          : std::string();
}

// Asks fontconfig which file serves the family at that size; empty when none does.
std::string FindFontFile(const Fontconfig& rFc, const std::string& rFamily, int32_t nPixelHeight,
                         int& rIndex) {
    FcPattern* pPattern = rFc.pNameParse(reinterpret_cast<const FcChar8*>(rFamily.c_str()));
    if (!pPattern)
        return {};
    rFc.pPatternAddDouble(pPattern, FC_PIXEL_SIZE, double(nPixelHeight));
    rFc.pPatternAddBool(pPattern, FC_SCALABLE, FcTrue);
    rFc.pConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    rFc.pDefaultSubstitute(pPattern);
    FcResult eResult = FcResultNoMatch;
    FcPattern* pMatch = rFc.pFontMatch(nullptr, pPattern, &eResult);
    rFc.pPatternDestroy(pPattern);
    std::string aFile;
    if (pMatch) {
        FcChar8* pFile = nullptr;
        if (rFc.pPatternGetString(pMatch, FC_FILE, 0, &pFile) == FcResultMatch && pFile)
            aFile = reinterpret_cast<const char*>(pFile);
        int nIndex = 0;
        if (rFc.pPatternGetInteger(pMatch, FC_INDEX, 0, &nIndex) == FcResultMatch)
            rIndex = nIndex;
        rFc.pPatternDestroy(pMatch);
    }
    return aFile;
}

// The character at aText[nPos] and its length in bytes; a byte that starts no valid sequence is one
// character, U+FFFD, as the renderer shows it.
uint32_t DecodeUtf8(std::string_view aText, size_t nPos, size_t& rLen) {
    const auto b = static_cast<unsigned char>(aText[nPos]);
    rLen = 1;
    if (b < 0x80)
        return b;
    const size_t nNeed = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (nNeed == 0 || nNeed > aText.size() - nPos)
        return 0xFFFD;
    uint32_t nChar = b & (0x7F >> nNeed);
    for (size_t i = 1; i < nNeed; ++i) {
        const auto c = static_cast<unsigned char>(aText[nPos + i]);
        if ((c & 0xC0) != 0x80)
            return 0xFFFD;
        nChar = (nChar << 6) | (c & 0x3F);
    }
    rLen = nNeed;
    return nChar;
}

// Faces through SDL_ttf, found with fontconfig; each face keeps its rendered runs.
class NativeFontRaster : public FontRaster {
public:
    NativeFontRaster() = default;
    ~NativeFontRaster() override {
        for (auto& [aKey, rFace] : maFaces) {
            if (rFace.pFont)
                TTF_CloseFont(rFace.pFont);
        }
    }
    NativeFontRaster(const NativeFontRaster&) = delete;
    NativeFontRaster& operator=(const NativeFontRaster&) = delete;

    bool Render(const std::string& rFamily, int32_t nPixelHeight, const std::string& rUtf8,
                TextRun& rRun) override {
        rRun = TextRun();
        const Run* pRun = GetRun(GetFace(rFamily, nPixelHeight), rUtf8);
        if (!pRun || pRun->nWidth <= 0)
            return false;
        rRun.nWidth = pRun->nWidth;
        rRun.nHeight = pRun->nHeight;
        rRun.pCoverage = pRun->aCoverage.data();
        return true;
    }

    int32_t TextWidth(const std::string& rFamily, int32_t nPixelHeight, const std::string& rUtf8) override {
        Face& rFace = GetFace(rFamily, nPixelHeight);
        if (!rFace.pFont || rUtf8.empty())
            return 0;
        int nW = 0, nH = 0;
        if (TTF_SizeUTF8(rFace.pFont, rUtf8.c_str(), &nW, &nH) != 0)
            return 0;
        return nW;
    }

    size_t CharsBefore(const std::string& rFamily, int32_t nPixelHeight, std::string_view aUtf8,
                       int32_t nWidth) override {
        Face& rFace = GetFace(rFamily, nPixelHeight);
        // A text drawn before is known to start every character before its widest start.
        if (auto it = rFace.aRuns.find(aUtf8); it != rFace.aRuns.end() && nWidth > it->second.nLastStart)
            return aUtf8.size();
        int64_t nPen = 0;
        return Walk(rFace, aUtf8, nWidth, nPen);
    }

    int32_t Advance(const std::string& rFamily, int32_t nPixelHeight, std::string_view aUtf8) override {
        int64_t nPen = 0;
        Walk(GetFace(rFamily, nPixelHeight), aUtf8, INT64_MAX, nPen);
        return int32_t(std::clamp<int64_t>(nPen, INT32_MIN, INT32_MAX));
    }

    int32_t LineHeight(const std::string& rFamily, int32_t nPixelHeight) override {
        return GetFace(rFamily, nPixelHeight).nLineHeight;
    }

private:
    struct Run {
        int32_t nWidth = 0;
        int32_t nHeight = 0;
        int64_t nLastStart = 0; // the largest pen position at which one of its characters starts
        uint64_t nLastUse = 0;
        std::vector<uint8_t> aCoverage;
    };
    // Looked up by string_view as well, so that a lookup makes no string.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view aText) const { return std::hash<std::string_view>()(aText); }
    };
    struct Face {
        TTF_Font* pFont = nullptr;
        int32_t nLineHeight = 0;
        std::unordered_map<std::string, Run, TextHash, std::equal_to<>> aRuns;
        uint64_t nUses = 0;
    };

    Face& GetFace(const std::string& rFamily, int32_t nPixelHeight) {
        // Text comes in runs of the same font: the last face asked for is asked for again.
        if (mpLastFace && nPixelHeight == mnLastHeight && rFamily == maLastFamily)
            return *mpLastFace;
        Face& rFace = FindFace(rFamily, nPixelHeight);
        mpLastFace = &rFace; // map nodes stay where they are
        maLastFamily = rFamily;
        mnLastHeight = nPixelHeight;
        return rFace;
    }

    Face& FindFace(const std::string& rFamily, int32_t nPixelHeight) {
        auto aKey = std::make_pair(rFamily, nPixelHeight);
        auto it = maFaces.find(aKey);
        if (it != maFaces.end())
            return it->second;

        Face& rFace = maFaces[aKey];
        rFace.nLineHeight = nPixelHeight;
        const std::string aFamily = rFamily.empty() ? kDefaultFamily : rFamily;
        if (RendererReady()) {
            const std::string aKnown = KnownDefaultFile(aFamily);
            if (!aKnown.empty())
                rFace.pFont = TTF_OpenFontIndex(aKnown.c_str(), nPixelHeight, 0);
            int nIndex = 0;
            const Fontconfig* pFc = rFace.pFont ? nullptr : FontconfigReady();
            const std::string aFile = pFc ? FindFontFile(*pFc, aFamily, nPixelHeight, nIndex) : std::string();
            if (!aFile.empty())
                rFace.pFont = TTF_OpenFontIndex(aFile.c_str(), nPixelHeight, nIndex);
        }
        if (rFace.pFont) {
            rFace.nLineHeight = TTF_FontHeight(rFace.pFont);
        } else if (!mbReported) {
            mbReported = true;
            std::fprintf(stderr,
                         "quorvan-toolkit: no font found for \"%s\" at %d pixels; text is not drawn\n",
                         aFamily.c_str(), int(nPixelHeight));
        }
        return rFace;
    }

    // Moves the pen over the characters of aUtf8 that start before nWidth; returns how many bytes they
    // take, and leaves the pen after them. pLastStart, if given, receives the largest pen position at
    // which one of them starts.
    static size_t Walk(Face& rFace, std::string_view aUtf8, int64_t nWidth, int64_t& rPen,
                       int64_t* pLastStart = nullptr) {
        if (!rFace.pFont)
            return 0;
        uint32_t nPrevious = 0;
        size_t nPos = 0;
        while (nPos < aUtf8.size()) {
            size_t nLen = 0;
            const uint32_t nChar = DecodeUtf8(aUtf8, nPos, nLen);
            int64_t nPen = rPen;
            if (nPrevious)
                nPen += TTF_GetFontKerningSizeGlyphs32(rFace.pFont, nPrevious, nChar);
            if (nPen >= nWidth)
                break;
            if (pLastStart)
                *pLastStart = nPos == 0 ? nPen : std::max(*pLastStart, nPen);
            int nAdvance = 0;
            if (TTF_GlyphMetrics32(rFace.pFont, nChar, nullptr, nullptr, nullptr, nullptr, &nAdvance) == 0)
                nPen += nAdvance;
            rPen = nPen;
            nPrevious = nChar;
            nPos += nLen;
        }
        return nPos;
    }

    const Run* GetRun(Face& rFace, const std::string& rUtf8) {
        if (!rFace.pFont || rUtf8.empty())
            return nullptr;
        auto it = rFace.aRuns.find(rUtf8);
        if (it != rFace.aRuns.end()) {
            it->second.nLastUse = ++rFace.nUses;
            return &it->second;
        }
        // A full cache gives its least recently used run to the new text: the node, the key's and the
        // coverage's storage are used again, so that a new score in play costs no allocation here.
        decltype(rFace.aRuns)::node_type aNode;
        if (rFace.aRuns.size() >= kMaxCachedRuns) {
            auto itOldest = std::min_element(
                rFace.aRuns.begin(), rFace.aRuns.end(),
                [](const auto& a, const auto& b) { return a.second.nLastUse < b.second.nLastUse; });
            aNode = rFace.aRuns.extract(itOldest);
        }
        Run aRun = aNode ? std::move(aNode.mapped()) : Run();
        aRun.nWidth = aRun.nHeight = 0;
        aRun.aCoverage.clear();
        const SDL_Color aWhite = {255, 255, 255, 255};
        SDL_Surface* pRendered = TTF_RenderUTF8_Blended(rFace.pFont, rUtf8.c_str(), aWhite);
        if (pRendered) {
            SDL_Surface* pArgb = SDL_ConvertSurfaceFormat(pRendered, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(pRendered);
            if (pArgb) {
                aRun.nWidth = pArgb->w;
                aRun.nHeight = pArgb->h;
                aRun.aCoverage.resize(size_t(pArgb->w) * size_t(pArgb->h));
                SDL_LockSurface(pArgb);
                for (int y = 0; y < pArgb->h; ++y) {
                    const auto* pRow = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(pArgb->pixels) + size_t(y) * size_t(pArgb->pitch));
                    uint8_t* pOut = aRun.aCoverage.data() + size_t(y) * size_t(pArgb->w);
                    for (int x = 0; x < pArgb->w; ++x)
                        pOut[x] = uint8_t(pRow[x] >> 24);
                }
                SDL_UnlockSurface(pArgb);
                SDL_FreeSurface(pArgb);
            }
        }
        int64_t nPen = 0;
        aRun.nLastStart = 0;
        Walk(rFace, rUtf8, INT64_MAX, nPen, &aRun.nLastStart);
        aRun.nLastUse = ++rFace.nUses;
        if (!aNode)
            return &(rFace.aRuns[rUtf8] = std::move(aRun));
        aNode.key() = rUtf8;
        aNode.mapped() = std::move(aRun);
        return &rFace.aRuns.insert(std::move(aNode)).position->second;
    }

    std::map<std::pair<std::string, int32_t>, Face> maFaces;
    Face* mpLastFace = nullptr;
    std::string maLastFamily;
    int32_t mnLastHeight = 0;
    bool mbReported = false;
};

} // namespace

std::unique_ptr<FontRaster> FontRaster::Create() {
    return std::make_unique<NativeFontRaster>();
}

std::string FontRaster::Identity() {
    // The versions the program runs with, not those it was built against: the glyphs are theirs.
    const SDL_version* pTtf = TTF_Linked_Version();
    std::string aName = "SDL_ttf " + std::to_string(pTtf->major) + "." + std::to_string(pTtf->minor) + "." +
                        std::to_string(pTtf->patch);
    int nMajor = 0, nMinor = 0, nPatch = 0;
    if (RendererReady())
        TTF_GetFreeTypeVersion(&nMajor, &nMinor, &nPatch);
    return aName + ", FreeType " + std::to_string(nMajor) + "." + std::to_string(nMinor) + "." +
           std::to_string(nPatch);
}
