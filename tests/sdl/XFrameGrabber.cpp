/*
 * Copies a rectangle of the root window again and again on a worker thread and keeps each picture
 * that differs from the last one kept. The constructor opens the display connection and hands it
 * to the thread, which closes it when its loop ends. The frame list has no lock, so read it after
 * Stop has joined the thread. XFrameExtents works apart from this, on a short connection of its
 * own.
 */
#include "XFrameGrabber.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <chrono>

namespace {

uint64_t NowUs() {
    timespec aNow{};
    clock_gettime(CLOCK_MONOTONIC, &aNow);
    return uint64_t(aNow.tv_sec) * 1000000u + uint64_t(aNow.tv_nsec) / 1000u;
}

} // namespace

XFrameGrabber::XFrameGrabber(int nX, int nY, int nWidth, int nHeight, size_t nMaxFrames)
    : mnX(nX), mnY(nY), mnWidth(nWidth), mnHeight(nHeight), mnMaxFrames(nMaxFrames) {
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return;
    // XGetImage outside the root window raises BadMatch, and Xlib's default handler then ends the
    // process. Touching the edge is fine: x 600 with width 40 fits a screen 640 wide.
    if (nX < 0 || nY < 0 || nWidth <= 0 || nHeight <= 0 || nX + nWidth > DisplayWidth(pDisplay, 0) ||
        nY + nHeight > DisplayHeight(pDisplay, 0)) {
        XCloseDisplay(pDisplay);
        return;
    }
    mbStarted = true;
    maThread = std::thread([this, pDisplay] { Run(pDisplay); });
}

XFrameGrabber::~XFrameGrabber() {
    Stop();
}

void XFrameGrabber::Run(void* pOpaque) {
    auto* pDisplay = static_cast<Display*>(pOpaque);
    std::vector<uint32_t> aPixels(size_t(mnWidth) * size_t(mnHeight));
    while (!mbStop && maFrames.size() < mnMaxFrames) {
        XImage* pImage = XGetImage(pDisplay, DefaultRootWindow(pDisplay), mnX, mnY, unsigned(mnWidth),
                                   unsigned(mnHeight), AllPlanes, ZPixmap);
        const uint64_t nAt = NowUs();
        if (!pImage)
            break;
        ++mnGrabs;
        const bool bDirect = pImage->bits_per_pixel == 32 && pImage->byte_order == LSBFirst;
        for (int y = 0; y < mnHeight; ++y) {
            uint32_t* pOut = aPixels.data() + size_t(y) * size_t(mnWidth);
            const auto* pRow =
                reinterpret_cast<const uint32_t*>(pImage->data + size_t(y) * size_t(pImage->bytes_per_line));
            // The top byte of a 32-bit pixel carries no colour; without the mask, stray bits there
            // could make equal pictures compare as different.
            for (int x = 0; x < mnWidth; ++x)
                pOut[x] = (bDirect ? pRow[x] : uint32_t(XGetPixel(pImage, x, y))) & 0xFFFFFFu;
        }
        XDestroyImage(pImage);
        if (maFrames.empty() || maFrames.back().aPixels != aPixels) {
            maFrames.push_back({nAt, aPixels});
            // Published through an atomic so that WaitFirst can poll it without touching the
            // vector while this thread changes it.
            mnKept = maFrames.size();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(pDisplay);
}

bool XFrameGrabber::WaitFirst(uint32_t nTimeoutMs) const {
    const auto aEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (mnKept == 0) {
        if (std::chrono::steady_clock::now() >= aEnd || !maThread.joinable())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void XFrameGrabber::Stop() {
    mbStop = true;
    // Not joinable when the constructor gave up or an earlier Stop has joined, so the destructor
    // may call Stop again.
    if (maThread.joinable())
        maThread.join();
}

void XFrameExtents(unsigned long nWindow, int& rLeft, int& rRight, int& rTop, int& rBottom) {
    rLeft = rRight = rTop = rBottom = 0;
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return;
    Atom nActual = 0;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    if (XGetWindowProperty(pDisplay, nWindow, XInternAtom(pDisplay, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &nActual, &nFormat, &nItems, &nAfter, &pData) == Success &&
        pData && nFormat == 32 && nItems == 4) {
        // Xlib hands out format 32 data as an array of long, 8 bytes each on 64-bit Linux, so a
        // uint32_t pointer would read wrong values.
        const auto* pValues = reinterpret_cast<const long*>(pData);
        rLeft = int(pValues[0]);
        rRight = int(pValues[1]);
        rTop = int(pValues[2]);
        rBottom = int(pValues[3]);
    }
    if (pData)
        XFree(pData);
    XCloseDisplay(pDisplay);
}
