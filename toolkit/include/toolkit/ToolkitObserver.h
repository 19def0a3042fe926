#pragma once
#include <cstdint>

class Color;
class MessBox;
class OutputDevice;
class Point;
class Pointer;
class String;
class Window;

// Told of what the toolkit shows, for the script runner's log and for tests. Every call happens on the
// event thread, before the thing it reports takes effect on the screen.
class ToolkitObserver {
public:
    virtual ~ToolkitObserver() = default;
    // A message box starts its modal run.
    virtual void OnBoxExecute(const MessBox&) {}
    // A top-level window's title is set.
    virtual void OnTitle(const Window&, const String&) {}
    // A window's pointer style changes (called only when it differs from the current one).
    virtual void OnPointer(const Window&, const Pointer&) {}
    // Each DrawText, with the device drawn on, the point, the text colour and the text.
    virtual void OnDrawText(const OutputDevice&, const Point&, const Color&, const String&) {}
    // The toolkit is about to call the Paint of an invalidated window.
    virtual void OnPaint(const Window&) {}
    // A top-level window's composed pixels have been handed to the backend to show.
    virtual void OnPresent(const Window&) {}
    // A key from the backend, nCode with its modifiers, has been handled; nArrivalNs is when it came
    // (CLOCK_MONOTONIC: the display server's stamp, or when the backend read it; 0 when not known).
    virtual void OnKeyHandled(uint16_t /*nCode*/, uint64_t /*nArrivalNs*/) {}
    // A sound starts (SoundBoard::Play, after its rule): the id.
    virtual void OnSound(uint16_t) {}
};
