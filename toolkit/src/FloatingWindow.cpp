/*
 * Passes parent and style on to Window, with true as the fixed third argument.
 */
#include "toolkit/FloatingWindow.h"

FloatingWindow::FloatingWindow(Window* pParent, uint32_t nStyle) : Window(pParent, nStyle, true) {}

FloatingWindow::~FloatingWindow() = default;
