#pragma once
// Frames of a part of the screen as the X server shows it, grabbed every few ms (GetImage of the root
// window) on a thread with a display connection of its own while the test's loop runs, for tests that
// look at what shows between two pictures. In its own translation unit for the X headers' names.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class XFrameGrabber {
public:
    struct Frame {
        uint64_t nAtUs = 0;            // when it was grabbed, on the monotonic clock
        std::vector<uint32_t> aPixels; // 0x00RRGGBB, row by row
    };
    // Grabs the rectangle of nWidth x nHeight at (nX, nY) of the screen until Stop, keeping each frame
    // that differs from the one before, at most nMaxFrames (the grabbing ends there).
    XFrameGrabber(int nX, int nY, int nWidth, int nHeight, size_t nMaxFrames);
    ~XFrameGrabber();
    XFrameGrabber(const XFrameGrabber&) = delete;
    XFrameGrabber& operator=(const XFrameGrabber&) = delete;
    // False when the display could not be opened or the rectangle is not on the screen.
    bool Started() const { return mbStarted; }
    // Waits until the first frame is kept (at most nTimeoutMs); false when none came.
    bool WaitFirst(uint32_t nTimeoutMs) const;
    // Ends the grabbing and waits for the thread; the frames are read after it.
    void Stop();
    const std::vector<Frame>& Frames() const { return maFrames; }
    int Grabs() const { return mnGrabs; }
    bool Full() const { return maFrames.size() >= mnMaxFrames; }
    int Width() const { return mnWidth; }
    int Height() const { return mnHeight; }

private:
    void Run(void* pDisplay);

    int mnX, mnY, mnWidth, mnHeight;
    size_t mnMaxFrames;
    bool mbStarted = false;
    std::atomic<bool> mbStop{false};
    std::atomic<size_t> mnKept{0};
    int mnGrabs = 0;
    std::vector<Frame> maFrames;
    std::thread maThread;
};

// The frame a window manager put around the client window nWindow (_NET_FRAME_EXTENTS: left, right,
// top, bottom as the property has them); all 0 when it has none.
void XFrameExtents(unsigned long nWindow, int& rLeft, int& rRight, int& rTop, int& rBottom);
