#pragma once
// The SDL backend's inside, shared by its source files: the record of one window and the backend's
// state. Internal to the backend.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backend/sdl/SdlBackend.h"
#include "backend/sdl/SdlChanges.h"
#include "backend/sdl/SdlIcon.h"
#include "backend/sdl/SdlPads.h"
#include "backend/sdl/SdlPicture.h"
#include "backend/sdl/SdlPresenter.h"
#include "backend/sdl/SdlStopSignals.h"
#include "toolkit/Pointer.h"
#include "toolkit/String.h"

class Window;

// An SDL window and what presenting keeps for it.
class SdlNative : public NativeWindow {
public:
    Window* mpWindow = nullptr;
    SDL_Window* mpSdl = nullptr;
    uint32_t mnId = 0;
    Size maClient;    // client size in toolkit pixels
    Point maOuterPos; // frame position in toolkit screen coordinates
    bool mbGeometrySet = false;
    bool mbFullscreen = false;
    bool mbBorderKnown = false;
    int32_t mnBorder[4] = {0, 0, 0, 0}; // left, top, right, bottom in desktop pixels
    uint16_t mnPointer = POINTER_ARROW;
    String maTitle;
    // A dialog (a box with a parent window) belongs to its owner's window: transient for it, typed as a
    // dialog, no taskbar entry, centred over it and kept above it while shown. Null for a main window,
    // which alone may be resized by the user.
    SdlNative* mpOwner = nullptr;
    bool mbParentAtShow = false; // the owner's window is made its parent again whenever it is shown
    bool mbShown = false;
    // A box shown by the toolkit that is not mapped yet: it is mapped at its first present, placed in
    // its frame and with that first picture as its background (SdlBoxes.cpp).
    bool mbMapPending = false;
    SDL_Rect maWindowed = {0, 0, 0, 0};   // place and size before fullscreen without a window manager
    std::atomic<bool> mbPresented{false}; // it has shown a picture: it can be drawn again from its window
    bool mbRedraw = false;                // exposed, resized or toggled: draw again once the events are read
    // The player looked away from this main window (SdlInput.cpp): it lost the keyboard to another
    // program, was minimised or hidden. The click that brings it back is no click for the window.
    bool mbAway = false;
    bool mbBack = false; // it got the keyboard back since, at mnBackAtMs (SDL's ticks)
    uint64_t mnBackAtMs = 0;
    bool mbDropRelease = false; // the press of the click that brought it back was dropped
    bool mbFocusWanted = false; // the keyboard was asked for before the server showed it (Focus)

    // The picture the display is to show (SdlPresent.cpp), one for both threads: the loop composes the
    // window into it, copying in only the rows' spans that differ and noting them there; the present
    // thread takes those changes and has the rectangles they make zoomed onto the window.
    // maPictureLock guards it, held only while pixels are copied into it or out of it (zoomed, or sent
    // to the server), or read by the server from the picture's shared memory (until it has read them:
    // the only wait for the display under it). mbQueued and the two times of the shown picture are
    // guarded by the backend's handoff lock.
    SdlPicture maPicture;
    SdlPictureLock maPictureLock;
    bool mbQueued = false; // the loop composed a picture that the present thread has not taken yet
    uint64_t mnShownHandedNs = 0;
    uint64_t mnShownNs = 0;

    // How the picture goes to the screen (SdlPresenter.h), with the SDL lock: the way in use (null
    // before the first present, and after one failed) and which of the ways it is, the picture's size as
    // last shown (0 x 0 before the first) and whether all of it is to go again (the window was exposed,
    // resized or toggled since, or another way takes over).
    std::unique_ptr<SdlPresenter> mpPresenter;
    int mnWay = 0; // SdlBackend::Impl::kWays
    Size maShownSize;
    bool mbShowAll = true;
    bool mbNothingNoted = false; // why it shows nothing (too large) was said, since it last showed
};

struct SdlBackend::Impl {
    Options maOptions;
    int32_t mnScale = 0; // 0 until the first window is shown
    std::map<uint32_t, SdlNative*> maWindows;
    SDL_Cursor* mpArrow = nullptr;
    SDL_Cursor* mpHand = nullptr;
    int mnDisplayFd = -1;
    bool mbDisplayFdProbed = false;
    void* mpDisplay = nullptr; // the display connection (Xlib), found with its descriptor
    // Reading events through SDL (its pump) asks the display connection, the controllers and SDL's own
    // timers, a dozen system calls; at short frame periods most turns wake only for their deadline, with
    // nothing to read. The pump runs when the display connection had input, the present thread ended a
    // round (it may have read events off the connection), the display library holds events already,
    // the loop called SDL since the last pump, or 10 ms passed (SDL's own delayed work, controllers).
    bool mbPumpDue = true;
    uint64_t mnLastPumpNs = 0;
    uint64_t mnLastSleepNs = 0; // when the loop last slept (SdlWait.cpp), 0 before it has
    // The loop called SDL outside the pump: what SDL read from the display meanwhile waits in its
    // queues, so the next turn pumps.
    void CalledSdl() { mbPumpDue = true; }
    // The deadline of the last wait that ended for it alone (ns; 0 after a wait that ended for input)
    // and its gap to the one before (UINT64_MAX: not known), for WakeForDeadline.
    uint64_t mnLastDeadlineNs = 0;
    uint64_t mnLastGapNs = UINT64_MAX;
    // The same whether or not input came with the wait, for FramesRun.
    uint64_t mnFrameDeadlineNs = 0;
    uint64_t mnFrameGapNs = UINT64_MAX;
    uint64_t mnPresentDueNs = 0; // when the loop presents next: the last present and its interval
    // Presents keep to the display's refresh: its period in us (60 Hz when the display does not say),
    // handed to the loop as whole ms (16 or 17 at 60 Hz) whose sum keeps to the refreshes. A fixed 17
    // would show 58.8 pictures a second and let a refresh go without a new one every 3 s.
    uint64_t mnRefreshUs = 16667;
    uint64_t mnCadenceUs = 0; // what the ms handed out so far fall short of the refreshes (< 1 ms)
    uint64_t mnPresentInterval = 16;
    bool mbBorderLearned = false;
    int32_t mnLearnedBorder[4] = {0, 0, 0, 0};
    unsigned long mnOldSlack = 0;
    std::unique_ptr<SdlStopSignals> mpSignals;
    SdlIcon maIcon; // every window's icon (none when Options::aIconPath is empty or unreadable)
    // The keys physically down (server key codes), from the server's own press and release reports, so
    // that a held key stays held when the keyboard focus moves to a box.
    std::set<uint32_t> maHeldKeys;
    bool mbNextPressHeld = false;    // the press just reported was of a key already held
    uint64_t mnNextPressNs = 0;      // when the server stamped that press (SdlServerTimeNs), 0 if unknown
    std::unique_ptr<SdlPads> mpPads; // the game controllers (SdlPads.cpp)

    // Presenting runs on a thread of its own, so that the loop never waits while the display copies a
    // picture. Every call of SDL's video functions, on either thread, holds maSdlLock; the loop's own
    // waiting holds nothing, and the loop skips reading events while the present thread has the lock
    // (it is woken through mnPresentDoneFd when the thread is done). maHandoffLock guards the word that
    // a window has a new picture and the times of the shown ones, and is held only to set or read them;
    // each window's picture has a lock of its own (SdlNative::maPictureLock).
    std::recursive_mutex maSdlLock; // recursive: a toolkit call made from inside the backend may come back
    std::mutex maHandoffLock;
    std::condition_variable maHandoffCv;
    bool mbAnyQueued = false;   // a window has a picture queued (handoff lock)
    bool mbPresentStop = false; // the present thread is to end (handoff lock)
    // From a picture's handoff to the end of the present thread's round that shows it: the display
    // connection then brings that round's replies, which the present thread reads, so the loop does not
    // wait on it but on the round's end (mnPresentDoneFd), which also makes it read the events.
    std::atomic<bool> mbRoundOpen{false};
    // The loop sleeps until a frame timer's deadline (FramesRun), not waiting on the display
    // connection: a round that ends meanwhile does not wake it.
    std::atomic<bool> mbLoopOnFrames{false};
    std::thread maPresentThread;
    int mnPresentDoneFd = -1; // eventfd, counted up by the present thread after each round
    // The ways of presenting (SdlPresenter.h), in the order a window tries them, and what is said
    // (once) when one cannot show a window's pictures and the next takes over.
    struct Way {
        std::unique_ptr<SdlPresenter> (*pMake)(SDL_Window* pWindow, std::string& rWhy);
        const char* pFailed; // "...(why): presenting through the next way"
    };
    static const Way kWays[3];
    bool mbWayNoted[3] = {false, false, false};
    bool mbNoteNoted = false; // the note of a way that shows the pictures all the same was written

    SdlNative* Find(uint32_t nId) const {
        auto it = maWindows.find(nId);
        return it == maWindows.end() ? nullptr : it->second;
    }

    // Windows (SdlBackend.cpp)
    // The largest zoom at which a client of rClient fits the usable screen with its frame.
    int32_t FittingScale(const Size& rClient) const;
    // Makes the SDL window and its record in maWindows; false (logged) when SDL cannot.
    bool Realize(SdlNative& rNative);
    void Unrealize(SdlNative& rNative);
    // Maps the window, asking again when a window manager missed the request, and has SDL show it;
    // false when that did not happen (a stop signal, or SDL could not).
    bool MapAndShow(SdlNative& rNative);
    // Boxes (SdlBoxes.cpp): maps a box at its first present, composed in its picture by then.
    void MapBox(SdlNative& rBox);

    // The last main window set fullscreen or windowed was set fullscreen; read without the SDL lock (the
    // present thread may hold it while the display server does not answer).
    std::atomic<bool> mbMainFullscreen{false};

    // Placement (SdlPlacement.cpp)
    // The zoom in force, else the one asked for, else the largest that fits.
    int32_t ScaleFor(const Size& rClient) const;
    // The client size and the frame position passed on to SDL, zoomed.
    void ApplySize(SdlNative& rNative);
    void ApplyPos(SdlNative& rNative);
    // Reads the frame's border widths and position back from SDL and tells the toolkit window what
    // changed.
    void UpdateFrame(SdlNative& rNative);
    void SetFullscreen(SdlNative& rNative, bool bFullscreen);
    // The main window a window belongs to: itself, or its owner's.
    SdlNative& MainOf(SdlNative& rNative) const;
    // The shown dialog of rOwner, if any (the newest when several are).
    SdlNative* ShownDialogOf(const SdlNative& rOwner) const;
    // Puts the dialog in the middle of its owner's client area.
    void CentreDialog(SdlNative& rDialog);
    // Raises the dialog above its owner and gives it the keyboard.
    void ActivateDialog(SdlNative& rDialog);
    // Gives the window the keyboard, now if the server shows it, else once it does (RetryFocus).
    void Focus(SdlNative& rNative);
    // Asks again for the keyboard for the windows that wanted it before the server showed them; called
    // as the server's reports of them come (SdlInput.cpp).
    void RetryFocus();
    bool mbAnyFocusWanted = false;
    // Brings a shown dialog and its owner back from being minimised, the dialog above with the
    // keyboard, and has both drawn again.
    void Unminimise(SdlNative& rDialog);

    // Presenting (SdlPresent.cpp)
    // The least time (ms) from this present of a window to its next: the refresh period, in whole ms
    // that add up to it. Loop thread.
    void NextPresentInterval();
    // Where the client area lies in an area of rOutput pixels: the last presented frame's size, before
    // the first present the client size.
    Viewport ViewportIn(const SdlNative& rNative, const Size& rOutput) const;
    // Composes the window into its picture, copying in and noting only what differs, and hands it to
    // the present thread, which shows it zoomed to fit the output as it is then: black bars around the
    // zoomed client area. Loop thread.
    void Draw(SdlNative& rNative);
    // Draws every presented window that was exposed, resized or toggled since. Loop thread, SDL lock.
    void DrawPending();
    // Starts the present thread unless it runs; false when it cannot run (Draw then shows at once).
    bool StartPresentThread();
    // Ends the present thread and waits for it. Loop thread, without the SDL lock.
    void StopPresentThread();
    // The present thread: takes queued pictures and shows them, with the SDL lock.
    void PresentLoop();
    // Shows rNative's picture as it is now through its way (SdlPresenter.h), moving on to the next way
    // when one cannot show it. SDL lock.
    void Show(SdlNative& rNative);
    // Records that the picture handed over at nHandedNs is on the screen now (for GetShown).
    void NoteShown(SdlNative& rNative, uint64_t nHandedNs);
    // Takes rNative's queued picture back, when it is to go (Unrealize). SDL lock.
    void Unqueue(SdlNative& rNative);

    // Events (SdlInput.cpp)
    void Translate(const SDL_Event& rEvent, std::vector<BackendEvent>& rEvents);
    void TranslateWindowEvent(SdlNative& rNative, const SDL_WindowEvent& rEvent,
                              std::vector<BackendEvent>& rEvents);
    // The player looked away from rNative (lost the keyboard, minimised, hidden): the focused window is
    // sent KEY_AWAY, once until rNative has the keyboard again, unless rNative is a box or its box is
    // shown.
    void LookedAway(SdlNative& rNative, std::vector<BackendEvent>& rEvents);

    // Waiting (SdlWait.cpp)
    // Blocks until the monotonic clock reaches nDeadlineNs (UINT64_MAX: no deadline), the display
    // connection has input (only when bDisplay), the present thread ends a round, or a stop signal
    // arrives; whichever comes first.
    // Returns true when it woke for something to read (input, the present thread, a signal, or SDL's
    // own wait), false when only the deadline passed.
    bool Sleep(uint64_t nDeadlineNs, bool bDisplay);
    // Reads what SDL has for the loop, pumping only when something may have come (mbPumpDue).
    void ReadEvents(std::vector<BackendEvent>& rEvents);
    // The display connection has something to read (one poll, no wait).
    bool SocketReadable() const;
    // Finds the display connection's descriptor once a window exists (-1: none, SDL waits itself).
    void ProbeDisplayFd();
};
