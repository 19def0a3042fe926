#pragma once
// The picture a desktop shows for the program's windows (in docks, task switchers and title bars):
// _NET_WM_ICON on X11, set on every window the backend makes, the game window and its boxes alike.
#include <string>

struct SDL_Surface;
struct SDL_Window;

class SdlIcon {
public:
    SdlIcon() = default;
    ~SdlIcon();
    SdlIcon(const SdlIcon&) = delete;
    SdlIcon& operator=(const SdlIcon&) = delete;

    // Reads the icon from the PNG file rPath; white (FFFFFF), the toolkit's transparent colour, becomes
    // transparent. False with a one-line reason in rWhy when the file cannot be read as a picture.
    bool Load(const std::string& rPath, std::string& rWhy);
    // Load, for the desktop's eyes only: no path, no icon; one that cannot be read is one line on
    // stderr, and the program goes on without it.
    void LoadOrSay(const std::string& rPath);
    // Gives the window the icon; nothing without one.
    void SetOn(SDL_Window* pWindow) const;

private:
    SDL_Surface* mpSurface = nullptr;
};
