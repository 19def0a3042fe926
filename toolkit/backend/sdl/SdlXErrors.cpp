#include "backend/sdl/SdlXErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool gCatching = false;
std::atomic<unsigned long> gCount{0};
// Request codes (core requests are below 128) already noted; an extension's requests share one mark.
bool gNoted[129] = {};

// Called by Xlib for each error the server reports, on the thread that read it, with Xlib's lock held:
// only Xlib's error texts are asked for here.
int NoteError(Display* pDisplay, XErrorEvent* pError) {
    ++gCount;
    const unsigned nRequest = pError->request_code < 128 ? pError->request_code : 128;
    if (gNoted[nRequest])
        return 0;
    gNoted[nRequest] = true;
    char aError[160] = "";
    XGetErrorText(pDisplay, pError->error_code, aError, int(sizeof aError));
    char aNumber[16];
    std::snprintf(aNumber, sizeof aNumber, "%u", unsigned(pError->request_code));
    char aRequest[80] = "";
    XGetErrorDatabaseText(pDisplay, "XRequest", aNumber, aNumber, aRequest, int(sizeof aRequest));
    std::fprintf(stderr, "quorvan: the X server refused a request (%s: %s); going on\n", aRequest, aError);
    return 0;
}
#endif

} // namespace

void SdlCatchXErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* pDriver = SDL_GetCurrentVideoDriver();
    if (gCatching || !pDriver || std::strcmp(pDriver, "x11") != 0)
        return;
    XSetErrorHandler(NoteError);
    gCatching = true;
#endif
}

unsigned long SdlXErrorCount() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return gCount;
#else
    return 0;
#endif
}

bool SdlIsViewable(SDL_Window* pWindow) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo aInfo;
    SDL_VERSION(&aInfo.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &aInfo) || aInfo.subsystem != SDL_SYSWM_X11)
        return true;
    XWindowAttributes aAttributes;
    return XGetWindowAttributes(aInfo.info.x11.display, aInfo.info.x11.window, &aAttributes) &&
           aAttributes.map_state == IsViewable;
#else
    (void)pWindow;
    return true;
#endif
}
