#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FloatingWindow.h"
#include "String.h"

// A message box: a top-level window that the toolkit draws itself, the text in the default font and one
// OK button below it. Construction sizes it to its text and centres it over the parent (or the screen);
// a caller may move it with SetPosSizePixel before Execute. A box is never larger than the screen: its
// text is wrapped to the width that fits, and what does not fit below is cut, the last line shown ending
// in an ellipsis. Execute moves a box that would reach past the screen's edges back onto it, so that its
// OK button can always be pressed.
class MessBox : public FloatingWindow {
public:
    MessBox(Window* pParent, uint32_t nStyle, const String& rTitle, const String& rText);
    ~MessBox() override;

    // Shows the box and runs a nested turn of the event loop until OK is pressed (a click on the button,
    // Return, Space or Escape), the box's frame is closed, or the loop is told to quit. Keys that were
    // already down (repeats, a key held since before the box opened) do not press OK, nor do the fire
    // keys (Space, a game controller's A) in the first kSpaceDelayMs of the run: a player firing when the
    // box opens reads it first. While it runs,
    // input to other windows is dropped; their timers and paints go on. Hides the box and returns RET_OK,
    // or RET_CANCEL when the frame was closed or the box was already running. The box's title is told
    // to the observer with the box (OnBoxExecute), not as a window title.
    virtual int16_t Execute();
    // Ends the modal run as if OK had been pressed (the script runner's "ok").
    void EndDialog(int16_t nResult = RET_OK);
    bool IsInExecute() const { return mbInExecute; }
    const String& GetMessText() const { return maMessText; }

    // The box whose modal run is innermost now, or null.
    static MessBox* GetExecuting();

    void Paint(const Rectangle& rRect) override;
    void KeyInput(const KeyEvent& rEvent) override;
    void MouseButtonDown(const MouseEvent& rEvent) override;
    void MouseButtonUp(const MouseEvent& rEvent) override;
    BOOL Close() override;

    // The OK button's rectangle in client coordinates.
    Rectangle GetButtonRect() const;
    // The lines of the text as the box shows them, wrapped and cut to fit.
    const std::vector<std::string>& GetLines() const { return maLines; }

    // How long after the box opens Space starts to press OK (ms).
    static constexpr uint64_t kSpaceDelayMs = 500;

private:
    String maMessText;
    std::vector<std::string> maLines;
    bool mbInExecute = false;
    bool mbEnd = false;
    bool mbButtonDown = false;
    int16_t mnResult = RET_OK;
    uint64_t mnOpenedAt = 0; // when the modal run began (the loop's clock)
    MessBox* mpOuterExecuting = nullptr;
};
