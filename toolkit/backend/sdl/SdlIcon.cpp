/*
 * Turns a PNG into one ARGB surface that the object owns until its end; loading comes before
 * SetOn, and a later load does not reach windows already given the icon.
 */
#include "SdlIcon.h"

#include <SDL.h>

#include <cstdio>

#include "media/PngCodec.h"
#include "toolkit/Bitmap.h"

namespace {

// An icon is small; a larger picture is refused rather than handed to the window manager.
constexpr int32_t kMaxIconSide = 256;

} // namespace

SdlIcon::~SdlIcon() {
    if (mpSurface)
        SDL_FreeSurface(mpSurface);
}

bool SdlIcon::Load(const std::string& rPath, std::string& rWhy) {
    Bitmap aBitmap;
    if (!png::DecodeFile(rPath, aBitmap, rWhy, kMaxIconSide))
        return false;
    const Size aSize = aBitmap.GetSizePixel();
    SDL_Surface* pSurface =
        SDL_CreateRGBSurfaceWithFormat(0, aSize.Width(), aSize.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!pSurface) {
        rWhy = SDL_GetError();
        return false;
    }
    for (int32_t y = 0; y < aSize.Height(); ++y) {
        // The pitch counts bytes and may exceed four per pixel, so the row is found before the
        // cast.
        auto* pRow =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pSurface->pixels) + y * pSurface->pitch);
        for (int32_t x = 0; x < aSize.Width(); ++x) {
            // The top byte is dropped before the test: 0x102030 becomes 0xFF102030, opaque, and
            // 0xFFFFFF becomes 0.
            const uint32_t nRgb = aBitmap.GetPixel(x, y) & 0xFFFFFFu;
            pRow[x] = nRgb == 0xFFFFFFu ? 0u : 0xFF000000u | nRgb;
        }
    }
    // Freed only now, so a failed load keeps the former icon.
    if (mpSurface)
        SDL_FreeSurface(mpSurface);
    mpSurface = pSurface;
    return true;
}

void SdlIcon::LoadOrSay(const std::string& rPath) {
    std::string aWhy;
    if (!rPath.empty() && !Load(rPath, aWhy))
        std::fprintf(stderr, "quorvan: no window icon: %s: %s\n", rPath.c_str(), aWhy.c_str());
}

void SdlIcon::SetOn(SDL_Window* pWindow) const {
    // SDL makes its own copy; the surface stays ours.
    if (mpSurface && pWindow)
        SDL_SetWindowIcon(pWindow, mpSurface);
}
