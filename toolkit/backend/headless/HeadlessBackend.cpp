/*
 * Drives the toolkit's loop without a display, from steps queued beforehand. The Queue functions
 * append to maSteps, and WaitEvents takes from the front, at most one step a call, so the loop can
 * deal with the result before the next one. Time passes only in Wait steps, which move mnNow;
 * deadlines and the time of day are both measured against it. Events in maPosted go out before any
 * step. RunSteps and Advance keep the loop turning until the queue is empty.
 */
#include "backend/headless/HeadlessBackend.h"

#include "backend/BackendTable.h"
#include "media/PngCodec.h"
#include "src/WindowInternal.h"
#include "toolkit/Application.h"
#include "toolkit/Window.h"

namespace {

constexpr int64_t kMsPerDay = 24LL * 3600 * 1000;

// What the headless backend keeps of a top-level window: only what a test might ask about.
class HeadlessNative : public NativeWindow {
public:
    explicit HeadlessNative(Window& rWindow) : mrWindow(rWindow) {}
    Window& mrWindow;
};

} // namespace

std::unique_ptr<Backend> CreateHeadlessBackend(const BackendConfig& rConfig, std::string&) {
    return std::make_unique<HeadlessBackend>(rConfig.nStartTimeOfDayMs);
}

HeadlessBackend::Step HeadlessBackend::MakeStep(Step::Kind eKind) {
    Step aStep;
    aStep.eKind = eKind;
    return aStep;
}

HeadlessBackend::HeadlessBackend(int32_t nStartTimeOfDayMs) : mnStartTimeOfDay(nStartTimeOfDayMs) {}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::QueueWait(uint32_t nMs) {
    Step aStep = MakeStep(Step::Kind::Wait);
    aStep.nRemaining = nMs;
    maSteps.push_back(std::move(aStep));
}

void HeadlessBackend::QueueKey(uint16_t nCode) {
    Step aStep = MakeStep(Step::Kind::Event);
    aStep.aEvent.eType = BackendEvent::Type::Key;
    aStep.aEvent.nCode = nCode;
    maSteps.push_back(std::move(aStep));
}

void HeadlessBackend::QueueMouseMove(Window* pTop, const Point& rPos) {
    Step aStep = MakeStep(Step::Kind::Event);
    aStep.aEvent.eType = BackendEvent::Type::MouseMove;
    aStep.aEvent.pWindow = pTop;
    aStep.aEvent.aPos = rPos;
    maSteps.push_back(std::move(aStep));
}

// Makes three steps, so the move, the press and the release reach the loop in separate waits.
void HeadlessBackend::QueueClick(Window* pTop, const Point& rPos, uint16_t nButtons) {
    QueueMouseMove(pTop, rPos);
    for (BackendEvent::Type eType :
         {BackendEvent::Type::MouseButtonDown, BackendEvent::Type::MouseButtonUp}) {
        Step aStep = MakeStep(Step::Kind::Event);
        aStep.aEvent.eType = eType;
        aStep.aEvent.pWindow = pTop;
        aStep.aEvent.aPos = rPos;
        aStep.aEvent.nButtons = nButtons;
        maSteps.push_back(std::move(aStep));
    }
}

void HeadlessBackend::QueueClose(Window* pTop) {
    Step aStep = MakeStep(Step::Kind::Event);
    aStep.aEvent.eType = BackendEvent::Type::Close;
    aStep.aEvent.pWindow = pTop;
    maSteps.push_back(std::move(aStep));
}

void HeadlessBackend::QueueOk() {
    maSteps.push_back(MakeStep(Step::Kind::Ok));
}

void HeadlessBackend::QueueCall(std::function<void()> aFn) {
    Step aStep = MakeStep(Step::Kind::Call);
    aStep.aFn = std::move(aFn);
    maSteps.push_back(std::move(aStep));
}

// Steps queued earlier run first, so the clock can move further than nMs: with a wait of 100
// pending, Advance(50) moves it by 150.
void HeadlessBackend::Advance(uint32_t nMs) {
    QueueWait(nMs);
    RunSteps();
}

void HeadlessBackend::RunSteps() {
    while (HasSteps()) {
        // When Yield returns false the steps not yet run stay in the queue.
        if (!Application::Yield(true))
            break;
    }
}

void HeadlessBackend::SetBorder(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    mnBorder[0] = nLeft;
    mnBorder[1] = nTop;
    mnBorder[2] = nRight;
    mnBorder[3] = nBottom;
    // Frames that exist already get the new widths, as when a window manager reports them.
    for (Window* pTop : Application::GetTopLevelWindows()) {
        if (WindowInternal::GetNative(*pTop))
            WindowInternal::SetBorder(*pTop, nLeft, nTop, nRight, nBottom);
    }
}

int32_t HeadlessBackend::GetTimeOfDayMs() {
    // Added in 64 bits, as the elapsed time can outgrow 32, and wrapped at midnight: a start of
    // 86399000 with 2000 elapsed gives 1000.
    return int32_t((int64_t(mnStartTimeOfDay) + int64_t(mnNow)) % kMsPerDay);
}

bool HeadlessBackend::WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) {
    if (!maPosted.empty()) {
        rEvents.insert(rEvents.end(), maPosted.begin(), maPosted.end());
        maPosted.clear();
        return true;
    }
    // Work that is due goes before the next step. This also keeps nDeadline - mnNow below from
    // wrapping round, as both are unsigned.
    if (nDeadline <= mnNow)
        return true;
    while (!maSteps.empty()) {
        Step& rStep = maSteps.front();
        switch (rStep.eKind) {
        case Step::Kind::Wait:
            // UINT64_MAX stands for no deadline. At 1000, with a wait of 500 and a deadline of
            // 1200, the clock stops at 1200 and the step stays in front with 300 left. A deadline
            // exactly at the end of the wait lets the step finish.
            if (nDeadline != UINT64_MAX && nDeadline - mnNow < rStep.nRemaining) {
                // The loop has work before the wait is over: stop there and let it run.
                rStep.nRemaining -= nDeadline - mnNow;
                mnNow = nDeadline;
                return true;
            }
            mnNow += rStep.nRemaining;
            maSteps.pop_front();
            return true;
        case Step::Kind::Event:
            rEvents.push_back(rStep.aEvent);
            maSteps.pop_front();
            return true;
        case Step::Kind::Ok: {
            // Removed before the press, so that steps queued or waits made by the handler do not
            // meet this one again.
            maSteps.pop_front();
            if (!Application::PressOk() && maOkFailed)
                maOkFailed();
            return true;
        }
        case Step::Kind::Call: {
            // The function is moved out first because pop_front destroys the step that rStep
            // refers to. With the step gone, aFn may queue more steps or run the loop itself
            // without being run twice.
            std::function<void()> aFn = std::move(rStep.aFn);
            maSteps.pop_front();
            if (aFn)
                aFn();
            // What aFn posted is delivered by this same call, ahead of the steps still queued.
            rEvents.insert(rEvents.end(), maPosted.begin(), maPosted.end());
            maPosted.clear();
            return true;
        }
        }
    }
    // With no step left the clock cannot move, so a deadline still ahead would never be reached
    // and does not keep the loop going.
    return false;
}

NativeWindow* HeadlessBackend::CreateNative(Window& rWindow) {
    return new HeadlessNative(rWindow);
}

void HeadlessBackend::DestroyNative(NativeWindow* pNative) {
    delete pNative;
}

void HeadlessBackend::ShowNative(NativeWindow*, bool) {}
void HeadlessBackend::SetNativeTitle(NativeWindow*, const String&) {}
void HeadlessBackend::SetNativePosSize(NativeWindow*, const Point&, const Size&) {}
void HeadlessBackend::SetNativePointer(NativeWindow*, const Pointer&) {}

void HeadlessBackend::GetDefaultBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) {
    rLeft = mnBorder[0];
    rTop = mnBorder[1];
    rRight = mnBorder[2];
    rBottom = mnBorder[3];
}

// Only counts; pixels are composed when Capture asks for them.
void HeadlessBackend::Present(NativeWindow*, const Window&) {
    ++mnPresents;
}

std::vector<uint32_t> HeadlessBackend::Capture(const Window& rTop) {
    std::vector<uint32_t> aPixels;
    rTop.Compose(aPixels);
    return aPixels;
}

bool HeadlessBackend::WritePng(const Window& rTop, const std::string& rPath, std::string& rError) {
    const std::vector<uint32_t> aPixels = Capture(rTop);
    return png::EncodeFile(rPath, aPixels.data(), rTop.GetOutputSizePixel(), rError);
}
