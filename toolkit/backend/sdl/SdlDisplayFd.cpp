/*
 * Looks up the X11 connection behind an SDL window; its descriptor still belongs to Xlib.
 */
#include "backend/sdl/SdlDisplayFd.h"

#include <SDL.h>
#include <SDL_syswm.h>

int SdlGetDisplayFd(SDL_Window* pWindow) {
    SDL_SysWMinfo aInfo;
    // SDL_GetWindowWMInfo reads this version, so it is set first.
    SDL_VERSION(&aInfo.version);
    if (!pWindow || !SDL_GetWindowWMInfo(pWindow, &aInfo))
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (aInfo.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(aInfo.info.x11.display);
#endif
    return -1;
}
