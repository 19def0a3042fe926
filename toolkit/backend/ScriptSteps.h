#pragma once
// The steps of a scripted run, as a backend that can run scripts takes them: input and waits queued in
// order on a virtual clock, each run when the loop next waits. The host's script runner drives a run
// through this alone, so that it names no backend type: it asks the backend that the table made for
// this interface, and a backend without it cannot run scripts. The headless backend has it.
#include <cstdint>
#include <functional>

class Point;
class Window;

class ScriptSteps {
public:
    virtual ~ScriptSteps() = default;

    virtual void QueueWait(uint32_t nMs) = 0;                         // the clock moves on by nMs
    virtual void QueueKey(uint16_t nCode) = 0;                        // a key pressed and released
    virtual void QueueMouseMove(Window* pTop, const Point& rPos) = 0; // client coordinates of pTop
    // The pointer moved to rPos, nButtons pressed and released there.
    virtual void QueueClick(Window* pTop, const Point& rPos, uint16_t nButtons) = 0;
    virtual void QueueClose(Window* pTop) = 0;             // the close button of pTop's frame
    virtual void QueueOk() = 0;                            // OK on the running message box
    virtual void QueueCall(std::function<void()> aFn) = 0; // aFn runs at that point of the run
    // Called when an OK step finds no running message box.
    virtual void SetOkFailedHandler(std::function<void()> aFn) = 0;
    // Virtual milliseconds since the run began.
    virtual uint64_t GetElapsedMs() const = 0;
};
