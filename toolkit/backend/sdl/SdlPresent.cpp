// Presenting, the backend's side: from the loop's Present to the screen. The backend keeps one picture
// per window, at the toolkit's size, as the display is to show it (SdlPicture). At each present the loop
// composes into it the rows the window wrote since the last picture, copying in only the spans that
// differ and noting them, and hands the present thread the word (Draw). The thread takes the window's
// picture and shows it through the window's way of presenting (Show, SdlPresenter.h): the first of the
// ways in kWays that the window can have, and the next when one fails, said in one line. Showing waits
// for the display to have done it; on its own thread that wait holds up neither the frames nor the
// reading of input. A window's first picture is shown at once, on the loop's thread, as is every
// picture where no thread can run. A window that was exposed, resized or toggled is composed again
// from its toolkit window without the loop's help (DrawPending) and shown whole.
#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#include "backend/sdl/SdlGoneWindows.h"
#include "backend/sdl/SdlWindows.h"
#include "backend/sdl/SdlX11.h"
#include "toolkit/Window.h"

namespace {

// The longest the loop waits for the present thread to let go of a picture: a round takes a few ms, a
// busy server's some tens.
constexpr int kPictureWaitMs = 100;

} // namespace

const SdlBackend::Impl::Way SdlBackend::Impl::kWays[3] = {
    {&SdlMakeServerPresenter,
     "the X server did not show the pictures (%s): presenting through the window's surface"},
    {&SdlMakeSurfacePresenter,
     "the window's surface cannot take the pictures (%s): presenting through a renderer"},
    {&SdlMakeRendererPresenter, "cannot create a renderer: %s"},
};

SdlBackend::Viewport SdlBackend::Impl::ViewportIn(const SdlNative& rNative, const Size& rOutput) const {
    return FitViewport(rOutput, rNative.maShownSize.Width() > 0 ? rNative.maShownSize : rNative.maClient);
}

void SdlBackend::Impl::Show(SdlNative& rNative) {
    if (!rNative.mpSdl)
        return;
    constexpr int nLast = int(std::size(kWays)) - 1;
    for (;;) {
        std::string aWhy;
        if (!rNative.mpPresenter) {
            rNative.mpPresenter = kWays[rNative.mnWay].pMake(rNative.mpSdl, aWhy);
            rNative.mbShowAll = true;
        }
        SdlShown aShown;
        if (rNative.mpPresenter) {
            aShown = rNative.mpPresenter->Show(rNative.maPicture, rNative.maPictureLock, rNative.mbShowAll);
            aWhy = aShown.aWhy;
        } else {
            aShown.eResult = SdlShown::Result::Failed;
        }
        if (aShown.eResult == SdlShown::Result::Shown) {
            if (!aWhy.empty() && !mbNoteNoted) {
                std::fprintf(stderr, "quorvan: %s\n", aWhy.c_str());
                mbNoteNoted = true;
            }
            rNative.mbShowAll = false;
            rNative.mbNothingNoted = false;
            rNative.maShownSize = aShown.aPicture;
            NoteShown(rNative, aShown.nHandedNs);
            return;
        }
        // Nothing more shows in a window another client destroyed (SdlGoneWindows.h), and its failures
        // say nothing: the loop closes it. A failure may come before the loop heard of the end.
        if (aShown.eResult == SdlShown::Result::Nothing || SdlHasGone(rNative.mpSdl)) {
            // Nothing shown, for a reason worth a word (a window too large): said once.
            if (aShown.eResult == SdlShown::Result::Nothing && !aWhy.empty() && !rNative.mbNothingNoted) {
                std::fprintf(stderr, "quorvan: %s\n", aWhy.c_str());
                rNative.mbNothingNoted = true;
            }
            return;
        }
        // A way that does not apply to the window goes without a word; one that failed is named once.
        if (!aWhy.empty() && !mbWayNoted[rNative.mnWay]) {
            std::string aLine = kWays[rNative.mnWay].pFailed;
            aLine.replace(aLine.find("%s"), 2, aWhy);
            std::fprintf(stderr, "quorvan: %s\n", aLine.c_str());
            mbWayNoted[rNative.mnWay] = true;
        }
        rNative.mpPresenter.reset();
        // The last way is tried again at the next present.
        if (rNative.mnWay == nLast)
            return;
        ++rNative.mnWay;
    }
}

void SdlBackend::Impl::NoteShown(SdlNative& rNative, uint64_t nHandedNs) {
    const uint64_t nShown = MonotonicNs();
    {
        std::lock_guard<std::mutex> aHandoff(maHandoffLock);
        rNative.mnShownHandedNs = nHandedNs;
        rNative.mnShownNs = nShown;
    }
    rNative.mbPresented = true;
}

void SdlBackend::Impl::NextPresentInterval() {
    const uint64_t nDue = mnCadenceUs + mnRefreshUs;
    // At least 1: 0 would mean no limit at all.
    mnPresentInterval = std::max<uint64_t>(1, nDue / 1000);
    mnCadenceUs = nDue % 1000;
}

void SdlBackend::Impl::Draw(SdlNative& rNative) {
    rNative.mbRedraw = false;
    Window& rWin = *rNative.mpWindow;
    const Size aSize = rWin.GetOutputSizePixel();
    if (aSize.Width() <= 0 || aSize.Height() <= 0)
        return;
    // The present thread holds the picture while the display server reads it; a server that does not
    // answer holds it there. The loop then gives up this frame (drawn again later) and goes on with
    // input, timers and stop signals, instead of waiting for the server with it.
    if (!rNative.maPictureLock.try_lock_for(std::chrono::milliseconds(kPictureWaitMs))) {
        rNative.mbRedraw = true;
        return;
    }
    rNative.maPictureLock.unlock();
    rNative.maPicture.Compose(rWin, rNative.maPictureLock, MonotonicNs());
    {
        std::lock_guard<std::mutex> aHandoff(maHandoffLock);
        rNative.mbQueued = true;
        mbAnyQueued = true;
        mbRoundOpen = maPresentThread.joinable();
    }
    maHandoffCv.notify_one();
}

void SdlBackend::Impl::DrawPending() {
    for (auto& [nId, pNative] : maWindows) {
        if (!pNative->mbRedraw || !pNative->mbPresented)
            continue;
        // What the display shows of the window may be gone or in the wrong place: all of it goes again.
        pNative->mbShowAll = true;
        Draw(*pNative);
        if (!maPresentThread.joinable()) {
            Unqueue(*pNative);
            Show(*pNative);
        }
    }
}

void SdlBackend::Impl::Unqueue(SdlNative& rNative) {
    std::lock_guard<std::mutex> aHandoff(maHandoffLock);
    rNative.mbQueued = false;
}

bool SdlBackend::Impl::StartPresentThread() {
    if (maPresentThread.joinable())
        return true;
    // Without a display descriptor the loop waits inside SDL, holding the SDL lock: pictures are then
    // shown at once.
    ProbeDisplayFd();
    if (mnDisplayFd < 0)
        return false;
    if (mnPresentDoneFd < 0)
        mnPresentDoneFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (mnPresentDoneFd < 0)
        return false;
    try {
        // Started with the stop signals blocked (they are, outside the loop's wait), so that only the
        // loop's thread takes them.
        maPresentThread = std::thread([this] { PresentLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void SdlBackend::Impl::StopPresentThread() {
    if (maPresentThread.joinable()) {
        {
            std::lock_guard<std::mutex> aHandoff(maHandoffLock);
            mbPresentStop = true;
        }
        maHandoffCv.notify_one();
        maPresentThread.join();
    }
    mbRoundOpen = false;
    if (mnPresentDoneFd >= 0)
        close(mnPresentDoneFd);
    mnPresentDoneFd = -1;
}

void SdlBackend::Impl::PresentLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> aHandoff(maHandoffLock);
            maHandoffCv.wait(aHandoff, [this] { return mbPresentStop || mbAnyQueued; });
            if (mbPresentStop)
                return;
            mbAnyQueued = false;
        }
        // Input that came while the thread had the connection: the loop is to read it now.
        bool bInputWaits = false;
        {
            // The windows are made and destroyed by the loop with this lock: the list stays as it is.
            std::lock_guard<std::recursive_mutex> aSdl(maSdlLock);
            for (auto& [nId, pNative] : maWindows) {
                {
                    std::lock_guard<std::mutex> aHandoff(maHandoffLock);
                    if (!pNative->mbQueued)
                        continue;
                    pNative->mbQueued = false;
                }
                Show(*pNative);
            }
            // Waiting for the server's replies reads the events that came before them.
            bInputWaits = mbLoopOnFrames && (SdlDisplayHasQueued(mpDisplay) || SocketReadable());
        }
        {
            // A picture queued meanwhile keeps the round open: the thread shows it next.
            std::lock_guard<std::mutex> aHandoff(maHandoffLock);
            if (!mbAnyQueued)
                mbRoundOpen = false;
        }
        // A loop that sleeps until a frame reads the display at its wake anyway, unless input came
        // during the round (it does not look while one is open). It sets the flag before it looks at
        // mbRoundOpen, the thread clears that before it looks at the flag: one of them sees the other.
        if (mbLoopOnFrames && !bInputWaits)
            continue;
        const uint64_t nOne = 1;
        [[maybe_unused]] const ssize_t nWritten = write(mnPresentDoneFd, &nOne, sizeof nOne);
    }
}

void SdlBackend::Present(NativeWindow* pBase, const Window& /*rTop*/) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative || !pNative->mpSdl)
        return;
    Impl& r = *mpImpl;
    r.NextPresentInterval();
    r.mnPresentDueNs = (GetMonotonicMs() + r.mnPresentInterval) * 1000000ull;
    // A window's first picture is shown before this returns, so that it is on the screen as soon as the
    // program can have it there.
    if (pNative->mbPresented && !pNative->mbMapPending && r.StartPresentThread()) {
        r.Draw(*pNative);
        return;
    }
    // Without a thread (or for the first picture) the picture is shown at once; a box is mapped with it.
    std::lock_guard<std::recursive_mutex> aSdl(r.maSdlLock);
    r.Draw(*pNative);
    r.Unqueue(*pNative);
    if (pNative->mbMapPending)
        r.MapBox(*pNative);
    r.Show(*pNative);
}

bool SdlBackend::GetShown(NativeWindow* pBase, uint64_t& rHandedNs, uint64_t& rShownNs) {
    auto* pNative = static_cast<SdlNative*>(pBase);
    if (!pNative)
        return false;
    std::lock_guard<std::mutex> aHandoff(mpImpl->maHandoffLock);
    if (pNative->mnShownNs == 0)
        return false;
    rHandedNs = pNative->mnShownHandedNs;
    rShownNs = pNative->mnShownNs;
    return true;
}
