// PNG through SDL_image: the native media implementation of PngCodec.h.
#include "media/PngCodec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace png {
namespace {

// While it lives, whatever the process writes to its standard error goes to a buffer in memory
// instead. The PNG library writes its own message for a broken file there, beside the one line the
// caller reports; the message belongs in that line instead.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        mnSaved = ::dup(STDERR_FILENO);
        mnBuffer = ::memfd_create("png-messages", MFD_CLOEXEC);
        if (mnSaved < 0 || mnBuffer < 0 || ::dup2(mnBuffer, STDERR_FILENO) < 0)
            Restore();
    }
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture and returns the last line written during it, without its "libpng error: " prefix.
    std::string Finish() {
        std::string aText;
        if (mnBuffer >= 0 && mnSaved >= 0) {
            std::fflush(stderr);
            char aChunk[4096];
            ssize_t nGot = 0;
            ::lseek(mnBuffer, 0, SEEK_SET);
            while ((nGot = ::read(mnBuffer, aChunk, sizeof aChunk)) > 0 && aText.size() < 65536)
                aText.append(aChunk, size_t(nGot));
        }
        Restore();
        while (!aText.empty() && (aText.back() == '\n' || aText.back() == '\r'))
            aText.pop_back();
        const size_t nLastBreak = aText.find_last_of('\n');
        if (nLastBreak != std::string::npos)
            aText.erase(0, nLastBreak + 1);
        static constexpr std::string_view kPrefix = "libpng error: ";
        if (aText.compare(0, kPrefix.size(), kPrefix) == 0)
            aText.erase(0, kPrefix.size());
        for (char& c : aText)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = '?';
        return aText;
    }

private:
    void Restore() {
        if (mnSaved >= 0) {
            std::fflush(stderr);
            ::dup2(mnSaved, STDERR_FILENO);
            ::close(mnSaved);
            mnSaved = -1;
        }
        if (mnBuffer >= 0) {
            ::close(mnBuffer);
            mnBuffer = -1;
        }
    }
    int mnSaved = -1;
    int mnBuffer = -1;
};

bool EnsureImageLib(std::string& rError) {
    static const bool bReady = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!bReady)
        rError = std::string("PNG support is not available: ") + IMG_GetError();
    return bReady;
}

} // namespace

bool DecodePixels(const void* pData, size_t nLen, Size& rSize, std::vector<uint32_t>& rPixels,
                  std::string& rError, int32_t nMaxDim) {
    rSize = Size();
    rPixels.clear();
    // The chunks are walked by hand first, so that a huge picture is refused before it is unpacked and
    // a chunk that claims more bytes than the data holds (which keeps the decoder reading nothing for
    // minutes) never reaches the library.
    if (!pData) {
        rError = "not a PNG file: no data";
        return false;
    }
    if (nLen > size_t(INT_MAX)) {
        rError = "PNG data larger than " + std::to_string(INT_MAX) + " bytes";
        return false;
    }
    Header aHeader;
    std::string aWhy;
    if (!Inspect(std::string_view(static_cast<const char*>(pData), nLen), aHeader, aWhy)) {
        rError = "the data " + aWhy;
        return false;
    }
    if (aHeader.nWidth > nMaxDim || aHeader.nHeight > nMaxDim) {
        rError = "PNG is " + std::to_string(aHeader.nWidth) + " x " + std::to_string(aHeader.nHeight) +
                 " pixels, more than the limit of " + std::to_string(nMaxDim);
        return false;
    }
    if (!EnsureImageLib(rError))
        return false;
    StderrCapture aLibraryMessages;
    SDL_RWops* pRw = SDL_RWFromConstMem(pData, int(nLen));
    SDL_Surface* pLoaded = pRw ? IMG_LoadPNG_RW(pRw) : nullptr;
    if (pRw)
        SDL_RWclose(pRw);
    const std::string aLibraryMessage = aLibraryMessages.Finish();
    if (!pLoaded) {
        const std::string aWhy = aLibraryMessage.empty() ? std::string(IMG_GetError()) : aLibraryMessage;
        rError = aWhy == "Out of memory" ? "out of memory" : "broken PNG: " + aWhy;
        return false;
    }
    // A pixel may name a palette entry past the palette's end; the library then shows some colour of
    // its own choosing. Such a picture is refused.
    if (aHeader.nColorType == 3 && pLoaded->format->BytesPerPixel == 1) {
        SDL_LockSurface(pLoaded);
        uint32_t nWorst = 0;
        for (int y = 0; y < pLoaded->h; ++y) {
            const auto* pRow =
                static_cast<const uint8_t*>(pLoaded->pixels) + size_t(y) * size_t(pLoaded->pitch);
            for (int x = 0; x < pLoaded->w; ++x)
                nWorst = std::max<uint32_t>(nWorst, pRow[x]);
        }
        SDL_UnlockSurface(pLoaded);
        if (nWorst >= aHeader.nPaletteEntries) {
            SDL_FreeSurface(pLoaded);
            rError = "a pixel uses palette entry " + std::to_string(nWorst) + " of a palette of " +
                     std::to_string(aHeader.nPaletteEntries) + " colours";
            return false;
        }
    }
    SDL_Surface* pArgb = SDL_ConvertSurfaceFormat(pLoaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(pLoaded);
    if (!pArgb) {
        const std::string aWhy = SDL_GetError();
        rError = aWhy == "Out of memory" ? "out of memory" : "cannot convert PNG pixels: " + aWhy;
        return false;
    }
    std::vector<uint32_t> aPixels(size_t(pArgb->w) * size_t(pArgb->h));
    SDL_LockSurface(pArgb);
    for (int y = 0; y < pArgb->h; ++y) {
        const auto* pRow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pArgb->pixels) +
                                                             size_t(y) * pArgb->pitch);
        uint32_t* pOut = aPixels.data() + size_t(y) * pArgb->w;
        for (int x = 0; x < pArgb->w; ++x) {
            const uint32_t n = pRow[x];
            const uint32_t nA = n >> 24;
            if (nA == 255) {
                pOut[x] = n & 0x00FFFFFF;
                continue;
            }
            // Composed over white, so that clear pixels become the transparent colour of sprites.
            const uint32_t nInv = 255 - nA;
            const uint32_t nR = (((n >> 16) & 0xFF) * nA + 255 * nInv + 127) / 255;
            const uint32_t nG = (((n >> 8) & 0xFF) * nA + 255 * nInv + 127) / 255;
            const uint32_t nB = ((n & 0xFF) * nA + 255 * nInv + 127) / 255;
            pOut[x] = (nR << 16) | (nG << 8) | nB;
        }
    }
    const Size aSize(pArgb->w, pArgb->h);
    SDL_UnlockSurface(pArgb);
    SDL_FreeSurface(pArgb);
    rSize = aSize;
    rPixels = std::move(aPixels);
    return true;
}

namespace {

// An SDL stream that appends everything written to it to a vector: the encoder's output stays in memory
// until the caller writes it out, checking every step.
struct VectorStream {
    std::vector<uint8_t>* pOut;
};

size_t VectorWrite(SDL_RWops* pOps, const void* pData, size_t nSize, size_t nCount) {
    auto* pStream = static_cast<VectorStream*>(pOps->hidden.unknown.data1);
    if (nSize == 0 || nCount == 0)
        return 0;
    if (nCount > SIZE_MAX / nSize)
        return 0;
    const auto* p = static_cast<const uint8_t*>(pData);
    try {
        pStream->pOut->insert(pStream->pOut->end(), p, p + nSize * nCount);
    } catch (const std::bad_alloc&) {
        return 0; // the encoder reports a short write; no exception crosses its C frames
    }
    return nCount;
}

Sint64 VectorSize(SDL_RWops* pOps) {
    return Sint64(static_cast<VectorStream*>(pOps->hidden.unknown.data1)->pOut->size());
}

Sint64 VectorSeek(SDL_RWops* pOps, Sint64, int nWhence) {
    // The encoder only asks where it is; the stream is always at its end.
    return nWhence == RW_SEEK_END || nWhence == RW_SEEK_CUR ? VectorSize(pOps) : -1;
}

size_t VectorRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

int VectorClose(SDL_RWops* pOps) {
    SDL_FreeRW(pOps);
    return 0;
}

} // namespace

bool EncodeMemory(const uint32_t* pPixels, const Size& rSize, std::vector<uint8_t>& rOut,
                  std::string& rError) {
    rOut.clear();
    if (!pPixels || rSize.Width() <= 0 || rSize.Height() <= 0) {
        rError = "nothing to write: the picture is empty";
        return false;
    }
    if (!EnsureImageLib(rError))
        return false;
    SDL_Surface* pRgb =
        SDL_CreateRGBSurfaceWithFormat(0, rSize.Width(), rSize.Height(), 24, SDL_PIXELFORMAT_RGB24);
    if (!pRgb) {
        rError = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    SDL_LockSurface(pRgb);
    for (int y = 0; y < rSize.Height(); ++y) {
        uint8_t* pRow = static_cast<uint8_t*>(pRgb->pixels) + size_t(y) * pRgb->pitch;
        const uint32_t* pIn = pPixels + size_t(y) * rSize.Width();
        for (int x = 0; x < rSize.Width(); ++x) {
            pRow[3 * x] = uint8_t(pIn[x] >> 16);
            pRow[3 * x + 1] = uint8_t(pIn[x] >> 8);
            pRow[3 * x + 2] = uint8_t(pIn[x]);
        }
    }
    SDL_UnlockSurface(pRgb);
    SDL_RWops* pOps = SDL_AllocRW();
    if (!pOps) {
        SDL_FreeSurface(pRgb);
        rError = "out of memory";
        return false;
    }
    VectorStream aStream = {&rOut};
    pOps->type = SDL_RWOPS_UNKNOWN;
    pOps->size = VectorSize;
    pOps->seek = VectorSeek;
    pOps->read = VectorRead;
    pOps->write = VectorWrite;
    pOps->close = VectorClose;
    pOps->hidden.unknown.data1 = &aStream;
    const int nResult = IMG_SavePNG_RW(pRgb, pOps, 1);
    SDL_FreeSurface(pRgb);
    if (nResult != 0 || rOut.empty()) {
        rError = std::string("cannot encode PNG: ") + IMG_GetError();
        rOut.clear();
        return false;
    }
    return true;
}

} // namespace png
