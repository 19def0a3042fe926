/*
 * Keeps the loop's registry of windows, with the focus, present times and font cache. Register
 * enters a window under both its serial and its address; Unregister removes both, along with its
 * focus and present time. The top-level list is separate and changes through AddTopLevel and
 * RemoveTopLevel.
 */
#include "LoopContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Backend.h"
#include "WindowInternal.h"
#include "media/FontRaster.h"
#include "toolkit/Application.h"
#include "toolkit/Window.h"

LoopContext::LoopContext() = default;

// Defined here, where FontRaster is a complete type, because the unique_ptr member must be able to
// delete it.
LoopContext::~LoopContext() = default;

LoopContext& LoopContext::Get() {
    return Application::ImplGetLoop();
}

Backend& LoopContext::RequireBackend(const char* pUse) {
    if (mpBackend)
        return *mpBackend;
    std::fprintf(stderr, "toolkit: no backend: call Application::SetBackend before %s\n", pUse);
    std::abort();
}

uint64_t LoopContext::Register(Window* pWindow) {
    // Counting from 1 leaves 0 free to mean no window. Serials are not reused, so they tell a dead
    // window from a new one at the same address.
    const uint64_t nSerial = ++mnLastSerial;
    maBySerial[nSerial] = pWindow;
    maByWindow[pWindow] = nSerial;
    return nSerial;
}

void LoopContext::Unregister(Window* pWindow, uint64_t nSerial) {
    maBySerial.erase(nSerial);
    maByWindow.erase(pWindow);
    // A later window at this address would otherwise inherit the time.
    maLastPresent.erase(pWindow);
    if (mpFocus == pWindow)
        mpFocus = nullptr;
}

bool LoopContext::IsAliveWindow(const Window* pWindow) const {
    return pWindow && maByWindow.count(pWindow) != 0;
}

bool LoopContext::IsAliveSerial(uint64_t nSerial) const {
    return nSerial && maBySerial.count(nSerial) != 0;
}

std::vector<Window*> LoopContext::AllWindows() const {
    std::vector<Window*> aList;
    for (auto& [nSerial, pWin] : maBySerial)
        aList.push_back(pWin);
    return aList;
}

void LoopContext::AddTopLevel(Window* pWindow) {
    maTopLevels.push_back(pWindow);
}

void LoopContext::RemoveTopLevel(Window* pWindow) {
    maTopLevels.erase(std::remove(maTopLevels.begin(), maTopLevels.end(), pWindow), maTopLevels.end());
}

void LoopContext::SetFocus(Window* pWindow) {
    // Read before mpFocus changes: moving the focus between two children of one top-level window
    // does not focus the native window again.
    Window* pOldTop = mpFocus ? mpFocus->GetTopLevel() : nullptr;
    mpFocus = pWindow;
    Window* pTop = pWindow ? pWindow->GetTopLevel() : nullptr;
    if (pTop && pTop != pOldTop && pTop->IsVisible() && WindowInternal::GetNative(*pTop))
        RequireBackend("focusing a window").FocusNative(WindowInternal::GetNative(*pTop));
}

bool LoopContext::GetLastPresent(const Window& rTop, uint64_t& rWhen) const {
    auto it = maLastPresent.find(&rTop);
    if (it == maLastPresent.end())
        return false;
    rWhen = it->second;
    return true;
}

FontRaster& LoopContext::GetFonts() {
    if (!mpFonts)
        mpFonts = FontRaster::Create();
    return *mpFonts;
}
