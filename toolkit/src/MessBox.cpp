#include "toolkit/MessBox.h"

#include <algorithm>
#include <vector>

#include "LoopContext.h"
#include "backend/Backend.h"
#include "toolkit/Application.h"
#include "toolkit/ToolkitObserver.h"

namespace {

constexpr int32_t kMargin = 16;        // around the text and the button
constexpr int32_t kMaxTextWidth = 400; // longer lines are wrapped
constexpr int32_t kMinWidth = 180;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kButtonGap = 14; // between the text and the button
constexpr uint32_t kBoxColor = 0xE4E4E4;
constexpr uint32_t kButtonColor = 0xF6F6F6;
constexpr uint32_t kButtonDownColor = 0xC8C8C8;
constexpr uint32_t kEdgeColor = 0x505050;
constexpr uint32_t kTextColor = 0x000000;

size_t Utf8CharLen(const std::string& r, size_t i) {
    size_t n = 1;
    while (i + n < r.size() && (uint8_t(r[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

// Splits the text into lines no wider than nMax: at line breaks, then between words, and inside a word
// only when the word alone is too wide.
std::vector<std::string> WrapText(const OutputDevice& rDev, const std::string& rText, int32_t nMax) {
    std::vector<std::string> aLines;
    size_t nStart = 0;
    while (nStart <= rText.size()) {
        size_t nEnd = rText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = rText.size();
        const std::string aPara = rText.substr(nStart, nEnd - nStart);
        std::string aLine;
        size_t i = 0;
        while (i < aPara.size()) {
            size_t nWordEnd = aPara.find(' ', i);
            if (nWordEnd == std::string::npos)
                nWordEnd = aPara.size();
            const std::string aWord = aPara.substr(i, nWordEnd - i);
            const std::string aTry = aLine.empty() ? aWord : aLine + " " + aWord;
            if (rDev.GetTextWidth(String(aTry)) <= nMax || aLine.empty()) {
                aLine = aTry;
            } else {
                aLines.push_back(aLine);
                aLine = aWord;
            }
            // A single word wider than the box is cut between characters.
            while (rDev.GetTextWidth(String(aLine)) > nMax && aLine.size() > 1) {
                size_t nCut = 0, nFit = 0;
                while (nCut < aLine.size()) {
                    const size_t nNext = nCut + Utf8CharLen(aLine, nCut);
                    if (rDev.GetTextWidth(String(aLine.substr(0, nNext))) > nMax)
                        break;
                    nFit = nCut = nNext;
                }
                if (nFit == 0)
                    nFit = Utf8CharLen(aLine, 0);
                aLines.push_back(aLine.substr(0, nFit));
                aLine = aLine.substr(nFit);
            }
            i = nWordEnd + 1;
        }
        aLines.push_back(aLine);
        nStart = nEnd + 1;
    }
    return aLines;
}

} // namespace

MessBox::MessBox(Window* pParent, uint32_t nStyle, const String& rTitle, const String& rText)
    : FloatingWindow(pParent, nStyle | WB_MOVEABLE | WB_CLOSEABLE | WB_3DLOOK), maMessText(rText) {
    SetBackground(Wallpaper(Color(kBoxColor)));
    ImplSetText(rTitle, false);

    int32_t nTextW = 0;
    const std::vector<std::string> aLines = WrapText(*this, rText.str(), kMaxTextWidth);
    for (const std::string& rLine : aLines)
        nTextW = std::max(nTextW, GetTextWidth(String(rLine)));
    const int32_t nClientW = std::max({kMinWidth, nTextW + 2 * kMargin, kButtonWidth + 2 * kMargin});
    const int32_t nClientH =
        kMargin + int32_t(aLines.size()) * GetTextHeight() + kButtonGap + kButtonHeight + kMargin;

    int32_t nL, nT, nR, nB;
    GetBorder(nL, nT, nR, nB);
    const int32_t nOuterW = nClientW + nL + nR;
    const int32_t nOuterH = nClientH + nT + nB;
    Point aOrigin;
    Size aArea = LoopContext::Get().RequireBackend("making a message box").GetScreenSize();
    if (pParent) {
        aOrigin = pParent->GetPosPixel();
        aArea = pParent->GetSizePixel();
    }
    SetPosSizePixel(aOrigin.X() + aArea.Width() / 2 - nOuterW / 2,
                    aOrigin.Y() + aArea.Height() / 2 - nOuterH / 2, nOuterW, nOuterH, POSSIZE_POSSIZE);
}

MessBox::~MessBox() {
    LoopContext& rLoop = LoopContext::Get();
    if (rLoop.mpExecutingBox == this)
        rLoop.mpExecutingBox = mpOuterExecuting;
}

MessBox* MessBox::GetExecuting() {
    return LoopContext::Get().mpExecutingBox;
}

int16_t MessBox::Execute() {
    if (mbInExecute)
        return RET_CANCEL;
    const uint64_t nSerial = ImplGetSerial();
    if (ToolkitObserver* pObserver = Application::GetObserver())
        pObserver->OnBoxExecute(*this);
    Window* pFocus = Application::GetFocusWindow();
    const uint64_t nFocusSerial = pFocus ? pFocus->ImplGetSerial() : 0;

    mbInExecute = true;
    mbEnd = false;
    mbButtonDown = false;
    mnResult = RET_OK;
    mnOpenedAt = Application::GetNow();
    mpOuterExecuting = LoopContext::Get().mpExecutingBox;
    LoopContext::Get().mpExecutingBox = this;
    Show();
    GrabFocus();
    while (!mbEnd) {
        if (!Application::Yield(true) || !Application::IsAlive(nSerial))
            break;
    }
    if (!Application::IsAlive(nSerial))
        return RET_CANCEL; // deleted during its own run; the destructor has unlinked it
    LoopContext::Get().mpExecutingBox = mpOuterExecuting;
    mpOuterExecuting = nullptr;
    mbInExecute = false;
    Hide();
    if (Application::IsAlive(nFocusSerial))
        pFocus->GrabFocus();
    return mnResult;
}

void MessBox::EndDialog(int16_t nResult) {
    mnResult = nResult;
    mbEnd = true;
}

Rectangle MessBox::GetButtonRect() const {
    const Size aSize = GetOutputSizePixel();
    const Point aPos(aSize.Width() / 2 - kButtonWidth / 2, aSize.Height() - kMargin - kButtonHeight);
    return Rectangle(aPos, Size(kButtonWidth, kButtonHeight));
}

void MessBox::Paint(const Rectangle&) {
    const Size aSize = GetOutputSizePixel();
    Font aFont;
    aFont.SetColor(Color(kTextColor));
    SetFont(aFont);

    SetPen(Pen(Color(kEdgeColor)));
    SetFillInBrush(Brush(Color(kBoxColor), BRUSH_NULL));
    DrawRect(Rectangle(Point(0, 0), aSize));

    const int32_t nLineH = GetTextHeight();
    const std::vector<std::string> aLines = WrapText(*this, maMessText.str(), kMaxTextWidth);
    int32_t nY = kMargin;
    for (const std::string& rLine : aLines) {
        const String aLine(rLine);
        DrawText(Point(aSize.Width() / 2 - GetTextWidth(aLine) / 2, nY), aLine);
        nY += nLineH;
    }

    const Rectangle aButton = GetButtonRect();
    SetFillColor(Color(mbButtonDown ? kButtonDownColor : kButtonColor));
    DrawRect(aButton);
    const String aOk("OK");
    DrawText(Point(aButton.Left() + (aButton.GetWidth() - GetTextWidth(aOk)) / 2,
                   aButton.Top() + (aButton.GetHeight() - nLineH) / 2),
             aOk);
}

void MessBox::KeyInput(const KeyEvent& rEvent) {
    if (rEvent.IsRepeat())
        return;
    switch (rEvent.GetKey()) {
    case KEY_SPACE:
        if (mbInExecute && Application::GetNow() - mnOpenedAt >= kSpaceDelayMs)
            EndDialog(RET_OK);
        break;
    case KEY_RETURN:
    case KEY_ESCAPE:
        if (mbInExecute)
            EndDialog(RET_OK);
        break;
    default:
        break;
    }
}

static bool Inside(const Rectangle& r, const Point& p) {
    return p.X() >= r.Left() && p.X() <= r.Right() && p.Y() >= r.Top() && p.Y() <= r.Bottom();
}

void MessBox::MouseButtonDown(const MouseEvent& rEvent) {
    if (Inside(GetButtonRect(), rEvent.GetPosPixel())) {
        mbButtonDown = true;
        Invalidate();
    }
}

void MessBox::MouseButtonUp(const MouseEvent& rEvent) {
    if (!mbButtonDown)
        return;
    mbButtonDown = false;
    Invalidate();
    if (Inside(GetButtonRect(), rEvent.GetPosPixel()) && mbInExecute)
        EndDialog(RET_OK);
}

BOOL MessBox::Close() {
    if (mbInExecute) {
        EndDialog(RET_CANCEL);
        return TRUE;
    }
    return Window::Close();
}
