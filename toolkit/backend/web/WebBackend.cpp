#include "backend/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "backend/web/WebPicture.h"
#include "toolkit/KeyEvent.h"
#include "toolkit/MessBox.h"
#include "toolkit/Pointer.h"
#include "toolkit/Window.h"

// The page side, in library_web.js.
extern "C" {
// nPadBase: KEY_PAD_UP, the first of the codes the page sends by number.
void qw_init(int nStageWidth, int nStageHeight, int nPadBase);
double qw_now();
int qw_time_of_day();
void qw_wait(double fMs);
int qw_next_event(int32_t* pOut, char* pKey, int nKeyCap);
void qw_create(int nId);
void qw_destroy(int nId);
void qw_show(int nId, int bVisible);
void qw_box_text(int nId, const char* pUtf8);
void qw_title(int nId, const char* pUtf8);
void qw_geometry(int nId, int nX, int nY, int nWidth, int nHeight);
void qw_pointer(int nId, int bHand);
// pRects: nRects changed parts, four numbers each (x0, y0, x1, y1).
void qw_present(int nId, const void* pRgba, int nWidth, int nHeight, const int32_t* pRects, int nRects);
void qw_note_turn(double fBusyMs, int nPresents, double fPresentMs);
void qw_sound_load(int nId, int nRate, int nChannels, const int16_t* pSamples, int nFrames);
void qw_sound_start(int nId);
void qw_sound_level(int nPercent);
}

namespace {

// The page counts its keys from KEY_PAD_UP in this order (library_web_input.js).
static_assert(KEY_PAD_DOWN == KEY_PAD_UP + 1 && KEY_PAD_LEFT == KEY_PAD_UP + 2 &&
              KEY_PAD_RIGHT == KEY_PAD_UP + 3 && KEY_PAD_A == KEY_PAD_UP + 4 &&
              KEY_PAD_START == KEY_PAD_UP + 5 && KEY_PAD_TRIGGER == KEY_PAD_UP + 6 &&
              KEY_PAD_REMOVED == KEY_PAD_UP + 7 && KEY_AWAY == KEY_PAD_UP + 8);

// The longest the loop may keep the browser waiting while it always has work due: input and
// animation frames need their turn.
constexpr uint64_t kMaxBusyMs = 50;
// One animation frame at 60 Hz: presents come no faster than the page shows them.
constexpr uint64_t kPresentIntervalMs = 16;
constexpr int kEventFields = 6;
constexpr int kKeyBytes = 32;

// kCode: a key the page made itself, by its toolkit code (WebBackend::PageKey).
enum EventType { kKey = 0, kMove = 1, kDown = 2, kUp = 3, kClose = 4, kCode = 5 };

} // namespace

class WebBackend::WebNative : public NativeWindow {
public:
    WebNative(Window& rWindow, int32_t nId) : mrWindow(rWindow), mnId(nId) {}
    Window& mrWindow;
    const int32_t mnId;
    WebPicture maPicture; // what the canvas shows
    std::vector<int32_t> maRects;
};

WebBackend::WebBackend() {
    qw_init(STAGE_WIDTH, STAGE_HEIGHT, KEY_PAD_UP);
    mnLastYield = GetMonotonicMs();
    mfWokeAt = qw_now();
}

WebBackend::~WebBackend() {
    for (WebNative* p : maWindows) {
        qw_destroy(p->mnId);
        delete p;
    }
}

// Null for an id no longer in the list, as when input was queued before its window was destroyed.
WebBackend::WebNative* WebBackend::Find(int32_t nId) const {
    for (WebNative* p : maWindows) {
        if (p->mnId == nId)
            return p;
    }
    return nullptr;
}

uint64_t WebBackend::GetMonotonicMs() {
    return uint64_t(std::floor(qw_now()));
}

int32_t WebBackend::GetTimeOfDayMs() {
    return int32_t(qw_time_of_day());
}

bool WebBackend::WaitEvents(uint64_t nDeadline, std::vector<BackendEvent>& rEvents) {
    const double fBefore = qw_now();
    qw_note_turn(fBefore - mfWokeAt, mnPresentsSinceWake, mfPresentMs);
    const uint64_t nNow = uint64_t(std::floor(fBefore));
    if (nDeadline > nNow) {
        qw_wait(nDeadline == UINT64_MAX ? -1.0 : double(nDeadline) - fBefore);
        mnLastYield = GetMonotonicMs();
    } else if (nNow - mnLastYield >= kMaxBusyMs) {
        qw_wait(0);
        mnLastYield = GetMonotonicMs();
    }
    int32_t aFields[kEventFields];
    char aKey[kKeyBytes];
    while (qw_next_event(aFields, aKey, kKeyBytes)) {
        BackendEvent aEvent;
        const uint16_t nMods = uint16_t(aFields[5]);
        if (aFields[0] == kKey) {
            aEvent.eType = BackendEvent::Type::Key;
            aEvent.nCode = MapKey(aKey, nMods & 1, nMods & 2, nMods & 4);
            aEvent.bRepeat = (nMods & 8) != 0;
            if (aEvent.nCode == 0)
                continue;
            rEvents.push_back(aEvent);
            continue;
        }
        if (aFields[0] == kCode) {
            aEvent.eType = BackendEvent::Type::Key;
            aEvent.nCode = PageKey(aFields[2]);
            aEvent.bRepeat = (nMods & 8) != 0;
            if (aEvent.nCode != 0)
                rEvents.push_back(aEvent);
            continue;
        }
        WebNative* pNative = Find(aFields[1]);
        if (!pNative)
            continue;
        aEvent.pWindow = &pNative->mrWindow;
        aEvent.aPos = Point(aFields[2], aFields[3]);
        aEvent.nButtons = uint16_t(aFields[4]);
        switch (aFields[0]) {
        case kMove:
            aEvent.eType = BackendEvent::Type::MouseMove;
            break;
        case kDown:
            aEvent.eType = BackendEvent::Type::MouseButtonDown;
            break;
        case kUp:
            aEvent.eType = BackendEvent::Type::MouseButtonUp;
            break;
        case kClose:
            aEvent.eType = BackendEvent::Type::Close;
            break;
        default:
            continue;
        }
        rEvents.push_back(aEvent);
    }
    mfWokeAt = qw_now();
    mnPresentsSinceWake = 0;
    mfPresentMs = 0;
    return true;
}

NativeWindow* WebBackend::CreateNative(Window& rWindow) {
    // Ids count upwards and are not handed out again, so late input for a destroyed window can't
    // reach a newer one.
    auto* pNative = new WebNative(rWindow, ++mnLastId);
    maWindows.push_back(pNative);
    qw_create(pNative->mnId);
    return pNative;
}

void WebBackend::DestroyNative(NativeWindow* pBase) {
    auto* pNative = static_cast<WebNative*>(pBase);
    if (!pNative)
        return;
    // Off the list before the delete, so neither Find nor the destructor meets a dangling pointer.
    maWindows.erase(std::remove(maWindows.begin(), maWindows.end(), pNative), maWindows.end());
    qw_destroy(pNative->mnId);
    delete pNative;
}

void WebBackend::ShowNative(NativeWindow* pBase, bool bVisible) {
    auto* pNative = static_cast<WebNative*>(pBase);
    if (!pNative)
        return;
    // A box's text, for the page's live region: a screen reader reads what the picture shows.
    if (bVisible) {
        if (const auto* pBox = dynamic_cast<const MessBox*>(&pNative->mrWindow))
            qw_box_text(pNative->mnId, pBox->GetMessText().GetBuffer());
    }
    qw_show(pNative->mnId, bVisible ? 1 : 0);
}

void WebBackend::SetNativeTitle(NativeWindow* pBase, const String& rTitle) {
    if (auto* pNative = static_cast<WebNative*>(pBase))
        qw_title(pNative->mnId, rTitle.GetBuffer());
}

void WebBackend::SetNativePosSize(NativeWindow* pBase, const Point& rOuterPos, const Size& rClientSize) {
    if (auto* pNative = static_cast<WebNative*>(pBase))
        qw_geometry(pNative->mnId, rOuterPos.X(), rOuterPos.Y(), rClientSize.Width(), rClientSize.Height());
}

void WebBackend::SetNativePointer(NativeWindow* pBase, const Pointer& rPointer) {
    if (auto* pNative = static_cast<WebNative*>(pBase))
        qw_pointer(pNative->mnId, rPointer.GetStyle() == POINTER_HAND ? 1 : 0);
}

void WebBackend::GetDefaultBorder(int32_t& rLeft, int32_t& rTop, int32_t& rRight, int32_t& rBottom) {
    // Canvases have no frame: a box's title is shown above it, outside the stage's geometry.
    rLeft = rTop = rRight = rBottom = 0;
}

Size WebBackend::GetScreenSize() {
    return Size(STAGE_WIDTH, STAGE_HEIGHT);
}

uint64_t WebBackend::GetPresentInterval() {
    return kPresentIntervalMs;
}

// rTop is pNative's window, whose changed rows the picture takes (WindowInternal needs it unconst).
void WebBackend::Present(NativeWindow* pBase, const Window& /*rTop*/) {
    auto* pNative = static_cast<WebNative*>(pBase);
    if (!pNative)
        return;
    const double fStart = qw_now();
    WebPicture& rPicture = pNative->maPicture;
    if (!rPicture.Update(pNative->mrWindow))
        return;
    pNative->maRects.clear();
    for (const WebPicture::Rect& r : rPicture.Rects())
        pNative->maRects.insert(pNative->maRects.end(), {r.nX0, r.nY0, r.nX1, r.nY1});
    qw_present(pNative->mnId, rPicture.Data(), rPicture.Width(), rPicture.Height(), pNative->maRects.data(),
               int(rPicture.Rects().size()));
    ++mnPresentsSinceWake;
    mfPresentMs += qw_now() - fStart;
}

bool WebBackend::LoadSounds(std::map<uint16_t, Sound> aSounds, std::string& /*rWhy*/) {
    // The page keeps the samples; it can play them once the player has touched the page.
    for (const auto& [nId, rSound] : aSounds) {
        if (rSound.nChannels <= 0 || rSound.nRate <= 0)
            continue;
        qw_sound_load(nId, rSound.nRate, rSound.nChannels, rSound.Samples().data(), int(rSound.Frames()));
    }
    return true;
}

void WebBackend::StartSound(uint16_t nId) {
    qw_sound_start(nId);
}

void WebBackend::SetSoundLevel(int32_t nPercent) {
    qw_sound_level(std::clamp(nPercent, 0, 100));
}
