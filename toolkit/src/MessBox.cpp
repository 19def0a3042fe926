#include "toolkit/MessBox.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Backend.h"
#include "LoopContext.h"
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

size_t Utf8CharLen(std::string_view a, size_t i) {
    size_t n = 1;
    while (i + n < a.size() && (uint8_t(a[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

// A line holds at most this many bytes: a text that has more without a fitting break is cut there, so
// that measuring a line never costs more than the line can show (every glyph is a pixel wide or more).
int32_t MaxLineBytes(int32_t nMax) {
    return 4 * std::max(nMax, 16);
}

// Splits the text into lines no wider than nMax: at line breaks, then between words, and inside a word
// only when the word alone is too wide. At most nMaxLines lines: when the text needs more, the last one
// ends in an ellipsis, and the rest of the text is not looked at, so the time taken follows what shows.
class TextWrapper {
public:
    TextWrapper(const OutputDevice& rDev, int32_t nMax, size_t nMaxLines)
        : mrDev(rDev),
          mnMax(nMax),
          mnMaxLines(std::max<size_t>(nMaxLines, 1)),
          mnMaxBytes(size_t(MaxLineBytes(nMax))) {}

    std::vector<std::string> Wrap(std::string_view aText) {
        size_t nStart = 0;
        while (nStart <= aText.size() && !mbFull) {
            size_t nEnd = aText.find('\n', nStart);
            if (nEnd == std::string_view::npos)
                nEnd = aText.size();
            WrapParagraph(aText.substr(nStart, nEnd - nStart));
            nStart = nEnd + 1;
        }
        if (mbFull) {
            maLines.resize(mnMaxLines);
            EndWithEllipsis(maLines.back());
        }
        return std::move(maLines);
    }

private:
    int32_t Width(std::string_view a) const { return mrDev.GetTextWidth(String(std::string(a))); }
    bool Fits(std::string_view a) const { return a.size() <= mnMaxBytes && Width(a) <= mnMax; }

    // Adds a line; once one more than fits has been added, the text needs cutting.
    void Push(std::string aLine) {
        if (mbFull)
            return;
        maLines.push_back(std::move(aLine));
        mbFull = maLines.size() > mnMaxLines;
    }

    void WrapParagraph(std::string_view aPara) {
        std::string aLine;
        size_t i = 0;
        while (i < aPara.size() && !mbFull) {
            size_t nWordEnd = aPara.find(' ', i);
            if (nWordEnd == std::string_view::npos)
                nWordEnd = aPara.size();
            std::string_view aWord = aPara.substr(i, nWordEnd - i);
            i = nWordEnd + 1;
            if (!aLine.empty()) {
                if (aLine.size() + 1 + aWord.size() <= mnMaxBytes) {
                    std::string aTry = aLine + " ";
                    aTry += aWord;
                    if (Width(aTry) <= mnMax) {
                        aLine = std::move(aTry);
                        continue;
                    }
                }
                Push(std::move(aLine));
                aLine.clear();
            }
            // A single word wider than the box is cut between characters.
            while (!Fits(aWord) && Utf8CharLen(aWord, 0) < aWord.size() && !mbFull) {
                const size_t nFit = FittingPrefix(aWord);
                Push(std::string(aWord.substr(0, nFit)));
                aWord.remove_prefix(nFit);
            }
            aLine = std::string(aWord);
        }
        Push(std::move(aLine));
    }

    // The longest prefix of aWord, ending between characters, that fits (at least one character).
    size_t FittingPrefix(std::string_view aWord) const {
        std::vector<size_t> aEnds; // the end of each character within the byte limit
        for (size_t n = 0; n < aWord.size();) {
            n += Utf8CharLen(aWord, n);
            if (n > mnMaxBytes)
                break;
            aEnds.push_back(n);
        }
        size_t nLo = 0, nHi = aEnds.size(); // aEnds[nLo - 1] fits; aEnds[nHi] (if any) does not
        while (nLo < nHi) {
            const size_t nMid = (nLo + nHi + 1) / 2;
            if (Width(aWord.substr(0, aEnds[nMid - 1])) <= mnMax)
                nLo = nMid;
            else
                nHi = nMid - 1;
        }
        return nLo == 0 ? Utf8CharLen(aWord, 0) : aEnds[nLo - 1];
    }

    // Shortens rLine by whole characters until it fits with an ellipsis after it.
    void EndWithEllipsis(std::string& rLine) const {
        static const std::string kEllipsis = "\xE2\x80\xA6"; // U+2026
        while (!rLine.empty() && Width(rLine + kEllipsis) > mnMax) {
            size_t nLast = rLine.size() - 1;
            while (nLast > 0 && (uint8_t(rLine[nLast]) & 0xC0) == 0x80)
                --nLast;
            rLine.resize(nLast);
        }
        while (!rLine.empty() && rLine.back() == ' ')
            rLine.pop_back();
        rLine += kEllipsis;
    }

    const OutputDevice& mrDev;
    const int32_t mnMax;
    const size_t mnMaxLines;
    const size_t mnMaxBytes;
    std::vector<std::string> maLines;
    bool mbFull = false;
};

// Where a top-level window of rSize at rPos must go to lie on a screen of rScreen: moved back by as
// much as it reaches past the right or lower edge, then past the left or upper one.
Point OntoScreen(const Point& rPos, const Size& rSize, const Size& rScreen) {
    const int32_t nX = std::max(0, std::min(rPos.X(), rScreen.Width() - rSize.Width()));
    const int32_t nY = std::max(0, std::min(rPos.Y(), rScreen.Height() - rSize.Height()));
    return Point(nX, nY);
}

} // namespace

MessBox::MessBox(Window* pParent, uint32_t nStyle, const String& rTitle, const String& rText)
    : FloatingWindow(pParent, nStyle | WB_MOVEABLE | WB_CLOSEABLE | WB_3DLOOK), maMessText(rText) {
    SetBackground(Wallpaper(Color(kBoxColor)));
    ImplSetText(rTitle, false);

    int32_t nL, nT, nR, nB;
    GetBorder(nL, nT, nR, nB);
    const Size aScreen = LoopContext::Get().RequireBackend("making a message box").GetScreenSize();
    // The largest client area that leaves the whole box, frame included, on the screen.
    const int32_t nMaxClientW = std::max(kButtonWidth + 2 * kMargin, aScreen.Width() - nL - nR);
    const int32_t nMaxClientH = aScreen.Height() - nT - nB;
    const int32_t nLineH = std::max(1, GetTextHeight());
    const int32_t nTextRoom = nMaxClientH - 2 * kMargin - kButtonGap - kButtonHeight;
    const size_t nMaxLines = size_t(std::max(1, nTextRoom / nLineH));
    maLines = TextWrapper(*this, std::min(kMaxTextWidth, nMaxClientW - 2 * kMargin), nMaxLines)
                  .Wrap(std::string_view(rText.str()));

    int32_t nTextW = 0;
    for (const std::string& rLine : maLines)
        nTextW = std::max(nTextW, GetTextWidth(String(rLine)));
    const int32_t nClientW =
        std::min(nMaxClientW, std::max({kMinWidth, nTextW + 2 * kMargin, kButtonWidth + 2 * kMargin}));
    const int32_t nClientH =
        kMargin + int32_t(maLines.size()) * nLineH + kButtonGap + kButtonHeight + kMargin;

    const int32_t nOuterW = nClientW + nL + nR;
    const int32_t nOuterH = nClientH + nT + nB;
    Point aOrigin;
    Size aArea = aScreen;
    if (pParent) {
        aOrigin = pParent->GetPosPixel();
        aArea = pParent->GetSizePixel();
    }
    const Point aPos = OntoScreen(
        Point(aOrigin.X() + aArea.Width() / 2 - nOuterW / 2, aOrigin.Y() + aArea.Height() / 2 - nOuterH / 2),
        Size(nOuterW, nOuterH), aScreen);
    SetPosSizePixel(aPos.X(), aPos.Y(), nOuterW, nOuterH, POSSIZE_POSSIZE);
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
    const uint64_t nSerial = GetSerial();
    if (ToolkitObserver* pObserver = Application::GetObserver())
        pObserver->OnBoxExecute(*this);
    Window* pFocus = Application::GetFocusWindow();
    const uint64_t nFocusSerial = pFocus ? pFocus->GetSerial() : 0;

    mbInExecute = true;
    mbEnd = false;
    mbButtonDown = false;
    mnResult = RET_OK;
    mnOpenedAt = Application::GetNow();
    mpOuterExecuting = LoopContext::Get().mpExecutingBox;
    LoopContext::Get().mpExecutingBox = this;
    // Placed by its caller maybe past an edge of the screen: brought back, button and all.
    const Point aOnScreen =
        OntoScreen(GetPosPixel(), GetSizePixel(),
                   LoopContext::Get().RequireBackend("running a message box").GetScreenSize());
    if (aOnScreen != GetPosPixel())
        SetPosSizePixel(aOnScreen.X(), aOnScreen.Y(), 0, 0, POSSIZE_POS);
    // A window that has a background while its box runs shows it from the box's first picture on: it is
    // erased in the turn that shows the box, not at its next repaint, which would change what lies
    // around a box already shown.
    if (Window* pOwner = GetParent() ? GetParent()->GetTopLevel() : nullptr;
        pOwner && pOwner->HasBackground())
        pOwner->Invalidate();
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
    int32_t nY = kMargin;
    for (const std::string& rLine : maLines) {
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
    // The fire keys (Space, the pad's A) wait out the delay; the others close the box at once.
    case KEY_SPACE:
    case KEY_PAD_A:
        if (mbInExecute && Application::GetNow() - mnOpenedAt >= kSpaceDelayMs)
            EndDialog(RET_OK);
        break;
    case KEY_RETURN:
    case KEY_ESCAPE:
    case KEY_PAD_START:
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
