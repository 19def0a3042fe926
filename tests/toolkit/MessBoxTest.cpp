// Message boxes: their modal run as a nested turn of the loop, how it ends, what it blocks.
#include <memory>
#include <string>

#include "ToolkitTestSupport.h"
#include "support/ToolkitPrint.h"

namespace {

// A game-like window with a frame timer that repaints it, counting frames and the input it gets.
class FrameWindow : public FloatingWindow {
public:
    // The timer's handler captures nothing and gets the window back through its first argument,
    // which is the `this` given to the Link. A tick only counts and invalidates. The next Start
    // comes from Paint, so ticks and paints go round together.
    FrameWindow() : FloatingWindow(nullptr, WB_MOVEABLE | WB_CLOSEABLE | WB_3DLOOK) {
        SetPosSizePixel(0, 0, 648, 508, POSSIZE_SIZE);
        SetBackground();
        maFrame.SetTimeout(100);
        maFrame.SetTimeoutHdl(Link(this, [](void* p, void*) -> int32_t {
            auto* pSelf = static_cast<FrameWindow*>(p);
            ++pSelf->mnTicks;
            pSelf->Invalidate(0);
            return 0;
        }));
    }
    // This is the only place that starts the timer, so there are no frames before the first paint.
    void Paint(const Rectangle&) override {
        ++mnPaints;
        maFrame.Start();
    }
    void KeyInput(const KeyEvent&) override { ++mnInput; }
    void MouseButtonDown(const MouseEvent&) override { ++mnInput; }
    // A close request counts as input like a key or a click, so a test can tell from mnInput
    // whether and how often the window was asked.
    BOOL Close() override {
        ++mnInput;
        return TRUE;
    }
    Timer maFrame;
    int mnTicks = 0, mnPaints = 0, mnInput = 0;
};

class MessBoxTest : public HeadlessTest {
protected:
    // The game window is shown before any box is made, and the clock moves on by 1 ms. Tests that
    // read the clock must allow for this millisecond, either in the expected number or by taking a
    // start time.
    MessBoxTest() {
        maGame.Show();
        maBackend.Advance(1);
    }
    FrameWindow maGame;
};

} // namespace

TEST_F(MessBoxTest, ModalRunKeepsOtherWindowsTimersAndPaintsAndDropsTheirInput) {
    MessBox aBox(&maGame, WB_OK, String("Quorvan"), String("Level 3 cleared!"));
    // The window may have been painted already while the fixture was set up, so the counts are
    // compared as differences from here.
    const int nTicksBefore = maGame.mnTicks, nPaintsBefore = maGame.mnPaints;
    // The steps are only queued here. They run inside Execute below, in this order, which is why
    // the checks made during the modal run sit in a queued call.
    maBackend.QueueWait(1000);
    maBackend.QueueKey(KEY_LEFT);                   // to the box: not an OK key, ignored
    maBackend.QueueClick(&maGame, Point(320, 240)); // to the game: dropped while the box runs
    maBackend.QueueCall([&] { EXPECT_EQ(MessBox::GetExecuting(), &aBox); });
    maBackend.QueueWait(500);
    maBackend.QueueKey(KEY_RETURN);
    maBackend.QueueWait(1000); // after the box: must not run inside the modal loop
    const int16_t nResult = aBox.Execute();
    EXPECT_EQ(nResult, RET_OK);
    // 1 ms from the fixture, 1000 and 500 from the two waits before Return. Had the loop gone on
    // to the last wait, this would read 2501.
    EXPECT_EQ(maBackend.GetElapsedMs(), 1501u) << "the box ended on Return, after 1500 ms";
    // One frame every 100 ms over the 1500 ms of the run gives 15 ticks, and each tick leads to
    // one paint.
    EXPECT_EQ(maGame.mnTicks - nTicksBefore, 15) << "the frame timer ran during the modal run";
    EXPECT_EQ(maGame.mnPaints - nPaintsBefore, 15) << "the game window was repainted during the modal run";
    EXPECT_EQ(maGame.mnInput, 0) << "input to other windows is dropped while the box runs";
    EXPECT_FALSE(aBox.IsVisible());
    EXPECT_EQ(MessBox::GetExecuting(), nullptr);
    // The wait queued after Return is still waiting. It is run off here so that the Space queued
    // next is the only step left to check.
    maBackend.RunSteps();
    maBackend.QueueKey(KEY_SPACE);
    maBackend.RunSteps();
    EXPECT_EQ(maGame.mnInput, 1) << "keys reach the game again once the box is closed";
}

TEST_F(MessBoxTest, ModalRunEndsOnEveryWayOfPressingOk) {
    // Each case queues the steps that should end the box. The function takes the box because a
    // click and a close request need it as their target; the lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Case {
        const char* pName;
        void (*pQueue)(HeadlessBackend&, MessBox&);
        int16_t nResult;
    };
    const Case aCases[] = {
        {"Return", [](HeadlessBackend& b, MessBox&) { b.QueueKey(KEY_RETURN); }, RET_OK},
        {"Space once the box has been open a while",
         [](HeadlessBackend& b, MessBox&) {
             // With the 20 ms queued before each case, Space arrives at kSpaceDelayMs + 20 after
             // the opening, past the time in which it is ignored.
             b.QueueWait(MessBox::kSpaceDelayMs);
             b.QueueKey(KEY_SPACE);
         },
         RET_OK},
        {"Escape", [](HeadlessBackend& b, MessBox&) { b.QueueKey(KEY_ESCAPE); }, RET_OK},
        {"click on OK",
         [](HeadlessBackend& b, MessBox& r) {
             // The click is given in the box's own coordinates, three pixels inside the button's
             // top left corner.
             const Rectangle aButton = r.GetButtonRect();
             b.QueueClick(&r, Point(aButton.Left() + 3, aButton.Top() + 3));
         },
         RET_OK},
        {"ok step", [](HeadlessBackend& b, MessBox&) { b.QueueOk(); }, RET_OK},
        {"frame closed", [](HeadlessBackend& b, MessBox& r) { b.QueueClose(&r); }, RET_CANCEL},
        {"loop told to quit", [](HeadlessBackend& b, MessBox&) { b.QueueCall([] { Application::Quit(); }); },
         RET_OK},
        {"no more steps", [](HeadlessBackend&, MessBox&) {}, RET_OK},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        // One case calls Quit. The flag is cleared before each box so that the box does not end at
        // once because of an earlier case.
        Application::ResetQuit();
        MessBox aBox(&maGame, WB_OK, String("Quorvan"), String("Game over"));
        maBackend.QueueClick(&aBox, Point(1, 1)); // a click beside the button does nothing
        maBackend.QueueWait(20);
        c.pQueue(maBackend, aBox);
        bool bRanPast = false;
        // The last case wants the queue to run dry, so it gets no marker step. For the others the
        // marker comes right after the ending step and shows whether the loop took one step too
        // many.
        const bool bEndsOnAStep = std::string(c.pName) != "no more steps";
        if (bEndsOnAStep)
            maBackend.QueueCall([&] { bRanPast = true; });
        EXPECT_EQ(aBox.Execute(), c.nResult);
        // This must be checked before RunSteps below, which runs the leftover marker and sets the
        // flag.
        EXPECT_FALSE(bRanPast) << "the box ran past the step that should end it";
        EXPECT_FALSE(aBox.IsVisible());
        EXPECT_EQ(MessBox::GetExecuting(), nullptr);
        Application::ResetQuit();
        // The marker call holds a reference to bRanPast, a local of this turn of the loop. It has
        // to run now, while the variable exists, and must not be left for the next case's box to
        // run.
        maBackend.RunSteps();
        Application::ResetQuit();
    }
}

TEST_F(MessBoxTest, HeldKeysAndAnEarlySpaceLeaveTheBoxOpen) {
    // Each case: the keys that reach the box at the given time after it opened, and whether the box
    // is still open after them. A player firing when the box opens must get to read it.
    struct Press {
        // Counted from the opening of the box, not from the press before. The presses of a case
        // must be listed in rising order of time.
        uint64_t nAtMs;
        uint16_t nCode;
        bool bRepeat;
    };
    struct Case {
        const char* pName;
        std::vector<Press> aPresses;
        bool bStillOpen;
    };
    // The delay includes its end: a press at nDelay - 1 leaves the box open, one at nDelay closes
    // it.
    const uint64_t nDelay = MessBox::kSpaceDelayMs;
    // Taken together the cases fix these rules: a repeated key does not close the box, however
    // late it comes; Return, Escape and pad Start close it at once when newly pressed; Space and
    // pad A, which a player may be firing with, count only from the delay on.
    const Case aCases[] = {
        {"space at once", {{0, KEY_SPACE, false}}, true},
        {"space just before the delay", {{nDelay - 1, KEY_SPACE, false}}, true},
        {"space held from before, repeating past the delay",
         {{0, KEY_SPACE, true}, {nDelay, KEY_SPACE, true}, {nDelay + 300, KEY_SPACE, true}},
         true},
        {"return held from before", {{0, KEY_RETURN, true}, {30, KEY_RETURN, true}}, true},
        {"escape repeating", {{100, KEY_ESCAPE, true}}, true},
        {"space once the delay has passed", {{nDelay, KEY_SPACE, false}}, false},
        {"return at once", {{0, KEY_RETURN, false}}, false},
        {"escape at once", {{0, KEY_ESCAPE, false}}, false},
        {"a new press after a held one", {{0, KEY_RETURN, true}, {40, KEY_RETURN, false}}, false},
        {"pad A, which also fires, at once", {{0, KEY_PAD_A, false}}, true},
        {"pad A once the delay has passed", {{nDelay, KEY_PAD_A, false}}, false},
        {"pad Start at once", {{0, KEY_PAD_START, false}}, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        Application::ResetQuit();
        MessBox aBox(&maGame, WB_OK, String("Quorvan"), String("Level 1 cleared!"));
        bool bOpenAfter = false;
        uint64_t nAt = 0;
        for (const Press& rPress : c.aPresses) {
            // Turns the times since opening into waits between presses. Presses at 0, nDelay and
            // nDelay + 300 give no wait, then nDelay, then 300. Equal times queue no wait at all.
            if (rPress.nAtMs > nAt)
                maBackend.QueueWait(rPress.nAtMs - nAt);
            nAt = rPress.nAtMs;
            // The press is captured by value. It goes straight to the running box, which lets the
            // test set the repeat flag. If an earlier press has already closed the box there is no
            // target, and the press is dropped instead of reaching the game window.
            maBackend.QueueCall([rPress] {
                if (Window* pTarget = MessBox::GetExecuting())
                    pTarget->KeyInput(KeyEvent(rPress.nCode, rPress.bRepeat));
            });
        }
        // If a press closed the box, this call does not run inside Execute and bOpenAfter keeps
        // its false. If the box is still open, the call runs before the OK step and finds it
        // executing.
        maBackend.QueueCall([&] { bOpenAfter = MessBox::GetExecuting() == &aBox; });
        maBackend.QueueOk(); // ends a box that is still open
        aBox.Execute();
        EXPECT_EQ(bOpenAfter, c.bStillOpen);
        Application::ResetQuit();
        // Runs off what a box that closed early left in the queue. These calls refer to aBox and
        // bOpenAfter, so they must be gone before this turn of the loop ends.
        maBackend.RunSteps();
    }
}

TEST_F(MessBoxTest, AnotherWindowsCloseRequestClosesTheBoxesFirstThenTheWindow) {
    MessBox aFirst(&maGame, WB_OK, String("Quorvan"), String("You lost a ship"));
    // Both boxes are made before the request is queued, so that for the second one only its run
    // falls into the time in which the close is pending.
    MessBox aSecond(&maGame, WB_OK, String("Quorvan"), String("Game over"));
    maBackend.QueueWait(100);
    maBackend.QueueClose(&maGame);
    bool bRanPast = false;
    maBackend.QueueCall([&] { bRanPast = true; });
    // Taken as a start value because the fixture has already moved the clock; the difference is
    // then just the 100 ms wait.
    const uint64_t nStart = maBackend.GetElapsedMs();
    EXPECT_EQ(aFirst.Execute(), RET_CANCEL) << "the box closes as its own frame would close it";
    EXPECT_FALSE(bRanPast) << "the box ran past the close request";
    EXPECT_EQ(maBackend.GetElapsedMs() - nStart, 100u);
    EXPECT_EQ(maGame.mnInput, 0) << "the window is asked only once no box runs";
    // As a game does after a box: it opens the next one before it returns to the loop.
    EXPECT_EQ(aSecond.Execute(), RET_CANCEL) << "a box opened while the close is pending closes too";
    EXPECT_EQ(maGame.mnInput, 0);
    // The request that ended both boxes is still owed to the window. One turn of the loop without
    // a box delivers it, and FrameWindow::Close raises mnInput from 0 to 1.
    Application::Yield(false);
    EXPECT_EQ(maGame.mnInput, 1) << "then the window is asked to close, once";
    // The rest of the queue runs here, and the count must stay at 1: the request is not delivered
    // a second time.
    maBackend.RunSteps();
    EXPECT_EQ(maGame.mnInput, 1);
}

TEST_F(MessBoxTest, IsDrawnByTheToolkitSizedToItsTextAndPlaced) {
    // Writes both kinds of report into one string, so that a single comparison shows what was
    // reported, in which order and how often.
    struct Observer : ToolkitObserver {
        void OnBoxExecute(const MessBox& r) override {
            aLog += "box " + r.GetText().str() + "|" + r.GetMessText().str() + " ";
        }
        void OnTitle(const Window&, const String& r) override { aLog += "title " + r.str() + " "; }
        std::string aLog;
    } aObserver;
    Application::SetObserver(&aObserver);
    // Only the position is changed, as POSSIZE_POS says; the two zeros for the size are not used.
    // It must come before the boxes are made, since they take their place from the window.
    maGame.SetPosSizePixel(100, 50, 0, 0, POSSIZE_POS);
    MessBox aShort(&maGame, WB_OK, String("Quorvan"), String("OK?"));
    MessBox aLong(&maGame, WB_OK, String("Quorvan"),
                  String("A much longer text that has to be wrapped over more than one line, because a box "
                         "should never grow wider than the screen.\nAnd a second paragraph."));
    EXPECT_GT(aLong.GetOutputSizePixel().Width(), aShort.GetOutputSizePixel().Width());
    // The short text fills one line. More than two text heights on top of that can only come from
    // wrapping and from the paragraph break.
    EXPECT_GT(aLong.GetOutputSizePixel().Height(),
              aShort.GetOutputSizePixel().Height() + 2 * aLong.GetTextHeight());
    EXPECT_LE(aLong.GetOutputSizePixel().Width(), 640);
    // Centred over the game window's frame.
    const Size aGame = maGame.GetSizePixel(), aBox = aShort.GetSizePixel();
    EXPECT_EQ(aShort.GetPosPixel(),
              Point(100 + aGame.Width() / 2 - aBox.Width() / 2, 50 + aGame.Height() / 2 - aBox.Height() / 2));
    EXPECT_EQ(aObserver.aLog, "") << "making a box reports nothing";

    maBackend.QueueWait(10);
    // The picture is taken from inside the modal run, while the box is on the screen. The OK step
    // queued after it then ends the box.
    maBackend.QueueCall([&] {
        std::string aError;
        EXPECT_TRUE(HeadlessBackend::WritePng(aLong, ::testing::TempDir() + "messbox.png", aError)) << aError;
        // The text and the button are drawn: dark pixels in the text area and on the button's edge.
        const Rectangle aButton = aLong.GetButtonRect();
        EXPECT_TRUE(PixelIs(aLong, aButton.Left(), aButton.Top(), 0x505050));
        const std::vector<uint32_t> aPix = HeadlessBackend::Capture(aLong);
        // The captured pixels lie row by row, so the first Top() * Width() entries are exactly the
        // rows above the button, where the text stands.
        int nDark = 0;
        for (int32_t i = 0; i < aButton.Top() * aLong.GetOutputSizePixel().Width(); ++i)
            nDark += aPix[size_t(i)] < 0x404040;
        EXPECT_GT(nDark, 100) << "expected the text drawn above the button";
    });
    maBackend.QueueOk();
    aLong.Execute();
    EXPECT_EQ(
        aObserver.aLog,
        "box Quorvan|A much longer text that has to be wrapped over more than one line, because a box should "
        "never grow wider than the screen.\nAnd a second paragraph. ")
        << "the box is reported with its title; its title is not reported as a window title";
}

TEST_F(MessBoxTest, NestedBoxesEndInnermostFirst) {
    // Both boxes exist from the start; which one is inner is decided by the order of their Execute
    // calls alone.
    MessBox aOuter(&maGame, WB_OK, String("Quorvan"), String("outer"));
    MessBox aInner(&maGame, WB_OK, String("Quorvan"), String("inner"));
    std::string aLog;
    // As between levels: a timer handler opens a box while another box runs.
    Timer aDialogTimer;
    aDialogTimer.SetTimeout(10);
    // The handler captures nothing and gets a single pointer, so the box and the log travel
    // together in this struct. It lives on the stack and outlasts the run of the outer box below.
    struct Ctx {
        MessBox* pInner;
        std::string* pLog;
    } aCtx{&aInner, &aLog};
    aDialogTimer.SetTimeoutHdl(Link(&aCtx, [](void* p, void*) -> int32_t {
        auto* pCtx = static_cast<Ctx*>(p);
        // This call returns only when the inner box has closed. Until then the outer box's loop
        // stands still below it on the stack.
        pCtx->pInner->Execute();
        *pCtx->pLog += "inner-done ";
        return 0;
    }));
    aDialogTimer.Start();
    // The timer fires after 10 of these 20 ms, so the inner box is running by the time the next
    // steps come up. The first Return therefore ends the inner box and the second one the outer.
    maBackend.QueueWait(20);
    maBackend.QueueCall([&] { aLog += MessBox::GetExecuting() == &aInner ? "inner " : "not-inner "; });
    maBackend.QueueKey(KEY_RETURN);
    maBackend.QueueCall([&] { aLog += MessBox::GetExecuting() == &aOuter ? "outer " : "not-outer "; });
    maBackend.QueueKey(KEY_RETURN);
    aOuter.Execute();
    // "inner-done" must stand before "outer": the handler finishes before the outer box's loop
    // takes its next step.
    EXPECT_EQ(aLog, "inner inner-done outer ");
    EXPECT_EQ(MessBox::GetExecuting(), nullptr);
}

namespace {

// The box lies wholly on the headless screen, and so does its OK button.
void ExpectOnScreen(const MessBox& rBox, const std::string& rWhat) {
    // Position and size describe the box with its frame, in screen coordinates. Position plus size
    // is the first pixel past the box, so it may equal the screen size: a box 200 wide at 440 just
    // fits a screen of 640.
    const Size aScreen = Application::GetBackend()->GetScreenSize();
    const Point aPos = rBox.GetPosPixel();
    const Size aSize = rBox.GetSizePixel();
    EXPECT_GE(aPos.X(), 0) << rWhat;
    EXPECT_GE(aPos.Y(), 0) << rWhat;
    EXPECT_LE(aPos.X() + aSize.Width(), aScreen.Width()) << rWhat << ": box width " << aSize.Width();
    EXPECT_LE(aPos.Y() + aSize.Height(), aScreen.Height()) << rWhat << ": box height " << aSize.Height();
    // The button is measured inside the client area, and its Right and Bottom are the last pixels
    // that belong to it. They must stay below the client size: in a client area 200 wide, 199 is
    // the last column allowed.
    const Rectangle aButton = rBox.GetButtonRect();
    const Size aClient = rBox.GetOutputSizePixel();
    EXPECT_TRUE(aButton.Left() >= 0 && aButton.Top() >= 0 && aButton.Right() < aClient.Width() &&
                aButton.Bottom() < aClient.Height())
        << rWhat << ": the OK button lies outside the client area";
}

std::string Repeat(const std::string& rPiece, size_t nTimes) {
    std::string a;
    a.reserve(rPiece.size() * nTimes);
    for (size_t i = 0; i < nTimes; ++i)
        a += rPiece;
    return a;
}

} // namespace

TEST_F(MessBoxTest, TextLongerThanTheScreenHoldsIsCutWithAnEllipsisAndTheBoxStaysOnTheScreen) {
    // The ellipsis character as its three UTF-8 bytes. The comparisons below count bytes, not
    // characters.
    const std::string kEllipsis = "\xE2\x80\xA6";
    struct Case {
        const char* pName;
        std::string aText;
    };
    // The cases strain the layout in different ways: many places to wrap, many forced breaks, one
    // word with no place to wrap, and the same with letters of two bytes each.
    const Case aCases[] = {
        {"10,000 characters of words", Repeat("word ", 2000)},
        {"20,000 line breaks", Repeat("a\n", 10000)},
        {"a word of 50,000 letters", std::string(50000, 'x')},
        {"a word of 20,000 two-byte letters", Repeat("\xC3\xA9", 20000)},
    };
    for (const Case& r : aCases) {
        MessBox aBox(&maGame, WB_OK, String("Quorvan"), String(r.aText));
        ExpectOnScreen(aBox, r.pName);
        const std::vector<std::string>& rLines = aBox.GetLines();
        ASSERT_FALSE(rLines.empty()) << r.pName;
        EXPECT_GE(rLines.back().size(), kEllipsis.size()) << r.pName;
        EXPECT_EQ(rLines.back().substr(rLines.back().size() - kEllipsis.size()), kEllipsis)
            << r.pName << ": the last line shown ends in an ellipsis";
        // The limit is in pixels and also holds for the last line, ellipsis included.
        for (const std::string& rLine : rLines)
            EXPECT_LE(aBox.GetTextWidth(String(rLine)), 400) << r.pName << ": line '" << rLine << "'";
        // What is shown is the start of the text, in order (a cut word goes on over lines).
        std::string aShown;
        // The last line is left out because its end is the ellipsis, which is not in the text.
        // Writing the bound as i + 1 keeps it right for a single line too.
        for (size_t i = 0; i + 1 < rLines.size(); ++i)
            aShown += rLines[i];
        std::string aPlain;
        // Lines lose the blank or break at which they were split, so the source is read further
        // than the shown length. Twice is enough for the worst case here: "a\n" shows one byte for
        // every two of the source, so 30 shown letters need 60 source bytes.
        for (char c : r.aText.substr(0, aShown.size() * 2))
            if (c != ' ' && c != '\n')
                aPlain += c;
        std::string aShownPlain;
        for (char c : aShown)
            if (c != ' ')
                aShownPlain += c;
        // Blanks are gone from both sides, so only the order of the letters counts and not where
        // the lines were split. The source part may be longer, hence the cut to the shown length.
        EXPECT_EQ(aPlain.substr(0, aShownPlain.size()), aShownPlain) << r.pName;
    }
}

TEST_F(MessBoxTest, TextThatFitsIsShownWholeWithoutAnEllipsis) {
    // The pieces of the literal join before the box sees them, so the two breaks make three
    // paragraphs. Each fits on one line, and the one that starts with "and" must not be split
    // where the source code splits it.
    const std::string aText =
        "Rin Halvorsen, squadron leader.\nTwelve years on the northern picket line\nand "
        "never once late for a patrol.";
    MessBox aBox(&maGame, WB_OK, String("Quorvan"), String(aText));
    EXPECT_EQ(aBox.GetLines(), std::vector<std::string>({"Rin Halvorsen, squadron leader.",
                                                         "Twelve years on the northern picket line",
                                                         "and never once late for a patrol."}));
}

TEST_F(MessBoxTest, BoxPlacedPastTheScreenEdgeIsBroughtBackWhenItRuns) {
    const Size aScreen = maBackend.GetScreenSize();
    // The first place leaves only 20 by 10 pixels of the screen for the box, the second lies
    // beyond the top left corner. Between them all four edges are tried.
    for (const Point& rPos : {Point(aScreen.Width() - 20, aScreen.Height() - 10), Point(-300, -200)}) {
        MessBox aBox(&maGame, WB_OK, String("Quorvan"), String("Level 3 cleared!"));
        aBox.SetPosSizePixel(rPos.X(), rPos.Y(), 0, 0, POSSIZE_POS);
        maBackend.QueueWait(10);
        // Checked from inside the run, since the box is brought back when it runs and not when it
        // is placed.
        maBackend.QueueCall([&] { ExpectOnScreen(aBox, "placed at " + std::to_string(rPos.X())); });
        maBackend.QueueOk();
        aBox.Execute();
    }
}

// A box brought onto the screen when it runs, at both sides of each edge: a box that touches an edge
// stays where it is, one a pixel past is moved back by that pixel; a box over its window near an edge
// is made in the middle of it and then moved back only as far as it reaches past the edge.
TEST_F(MessBoxTest, ABoxTouchingAScreenEdgeStaysAndOneAPixelPastIsMovedBackByIt) {
    const Size aScreen = maBackend.GetScreenSize();
    // Made only to be measured. The boxes below carry the same title and text, so they have the
    // same size.
    MessBox aProbe(&maGame, WB_OK, String("Quorvan"), String("Level 3 cleared!"));
    const Size aBoxSize = aProbe.GetSizePixel();
    // The largest left and top at which the box still fits. With a screen 640 wide and a box 200
    // wide, nRight is 440.
    const int32_t nRight = aScreen.Width() - aBoxSize.Width(), nBottom = aScreen.Height() - aBoxSize.Height();
    const struct {
        const char* pName;
        Point aPlaced, aRuns;
    } aCases[] = {
        {"at the left and top edges", Point(0, 0), Point(0, 0)},
        {"a pixel past the left edge", Point(-1, 50), Point(0, 50)},
        {"a pixel past the top edge", Point(50, -1), Point(50, 0)},
        {"at the right and bottom edges", Point(nRight, nBottom), Point(nRight, nBottom)},
        {"a pixel past the right edge", Point(nRight + 1, 50), Point(nRight, 50)},
        {"a pixel past the bottom edge", Point(50, nBottom + 1), Point(50, nBottom)},
        {"a pixel past two edges", Point(nRight + 1, -1), Point(nRight, 0)},
        {"a pixel inside the right and bottom edges", Point(nRight - 1, nBottom - 1),
         Point(nRight - 1, nBottom - 1)},
    };
    for (const auto& c : aCases) {
        MessBox aBox(&maGame, WB_OK, String("Quorvan"), String("Level 3 cleared!"));
        aBox.SetPosSizePixel(c.aPlaced.X(), c.aPlaced.Y(), 0, 0, POSSIZE_POS);
        // A position no case expects, so a queued call that did not run fails the comparison
        // below.
        Point aRan(-9999, -9999);
        maBackend.QueueWait(10);
        maBackend.QueueCall([&] { aRan = aBox.GetPosPixel(); });
        maBackend.QueueOk();
        aBox.Execute();
        EXPECT_EQ(aRan, c.aRuns) << c.pName << ": placed at " << c.aPlaced.X() << ", " << c.aPlaced.Y()
                                 << " on a screen of " << aScreen.Width() << " x " << aScreen.Height()
                                 << ", the box " << aBoxSize.Width() << " x " << aBoxSize.Height();
    }

    // Its window so near the right edge that the box in its middle reaches exactly to it, and a pixel
    // further: the box is made at the edge both times.
    const Size aGame = maGame.GetSizePixel();
    // Halved one by one, as the box's own placing does it, so that the sum below meets the edge to
    // the pixel.
    const int32_t nMiddle = aGame.Width() / 2 - aBoxSize.Width() / 2; // the box's left, from the window's
    for (int32_t nPast : {0, 1}) {
        // For a box 200 wide, a window 648 wide and nRight at 440, nMiddle is 324 - 100 = 224 and
        // the window goes to 216 or 217. The middle then puts the box at 440 or 441, and both must
        // come out as 440.
        maGame.SetPosSizePixel(nRight - nMiddle + nPast, 40, 0, 0, POSSIZE_POS);
        MessBox aBox(&maGame, WB_OK, String("Quorvan"), String("Level 3 cleared!"));
        // The box has not been run here: its position must already be right when it is made.
        EXPECT_EQ(aBox.GetPosPixel(), Point(nRight, 40 + aGame.Height() / 2 - aBoxSize.Height() / 2))
            << "the window " << nPast << " pixel(s) further right than the box in its middle fits";
    }
}
