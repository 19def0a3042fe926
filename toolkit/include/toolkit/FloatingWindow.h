#pragma once
#include "Window.h"

// A top-level window with its own frame that may have an owner window (pParent). It is not composed
// into the owner; the owner only ties their lifetimes together in the host's eyes.
class FloatingWindow : public Window {
public:
    FloatingWindow(Window* pParent, uint32_t nStyle);
    ~FloatingWindow() override;
};
