/*
 * Checks the status bar on a headless backend in two ways: by reading its pixels and by looking at
 * the texts an observer recorded. The fixture makes a top window with the bar inside it and the
 * strings the bar shows. Most tests set values, call Paint directly through PaintNow and then look
 * at the result; the last one lets the backend's loop do the repainting. Several tests first cover
 * the bar with a junk colour, so that pixels a paint left alone can be told from those it filled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "status/ScoreWindow.h"
#include "support/ToolkitPrint.h"
#include "toolkit/Application.h"
#include "toolkit/ResMgr.h"
#include "toolkit/ToolkitObserver.h"

namespace {

constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kDarkRed = 0x800000;
// None of the checks expects this colour from the bar's own painting, so finding it means the
// pixel was not touched.
constexpr uint32_t kJunk = 0x3366CC;

struct DrawnText {
    Point aPos;
    uint32_t nColour;
    std::string aText;
};

// Records every text drawn on the status bar.
class TextLog : public ToolkitObserver {
public:
    void OnDrawText(const OutputDevice& rDev, const Point& rPos, const Color& rColour,
                    const String& rText) override {
        // Texts drawn on devices of another class are dropped, so the counts in the tests are the
        // bar's alone.
        if (rDev.GetClassName() == "ScoreWindow")
            maTexts.push_back({rPos, rColour.GetColor(), rText.str()});
    }
    // Gives the first text drawn at exactly this position, or null. The pointer goes into maTexts
    // and is good only until the next text is recorded or the log is cleared.
    const DrawnText* Find(const Point& rPos) const {
        for (const DrawnText& r : maTexts)
            if (r.aPos == rPos)
                return &r;
        return nullptr;
    }
    std::vector<DrawnText> maTexts;
};

} // namespace

class StatusBar : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend must be in place before the first window is made, since a top-level window
        // cannot be made without one.
        Application::SetBackend(&maBackend);
        Application::SetObserver(&maLog);
        maRes.AddString(7008, "Hero");
        maRes.AddString(7013, "Rockets");
        maRes.AddString(7014, "Lives");
        maRes.AddString(7015, "Score");
        maRes.AddString(7016, "Level");
        mpTop = std::make_unique<Window>(nullptr);
        mpTop->SetPosSizePixel(0, 0, 648, 508, POSSIZE_POSSIZE);
        mpBar = std::make_unique<ScoreWindow>(mpTop.get(), 8, &maRes);
        mpBar->SetPosSizePixel(0, 0, 640, 22, POSSIZE_POSSIZE);
    }
    void TearDown() override {
        // The bar goes before its parent, and both go while the observer is still installed.
        mpBar.reset();
        mpTop.reset();
        Application::SetObserver(nullptr);
    }
    ScoreWindow& Bar() { return *mpBar; }
    uint32_t At(int32_t nX, int32_t nY) const { return mpBar->GetPixel(Point(nX, nY)); }
    // The pen gets the junk colour as well as the brush, so the outline does not differ from the
    // inside. The corners span the whole 640 x 22 bar.
    void Scribble() {
        Bar().SetPen(Pen(Color(kJunk)));
        Bar().SetFillColor(Color(kJunk));
        Bar().DrawRect(Rectangle(Point(0, 0), Point(639, 21)));
    }
    // The log is emptied first, so it holds the texts of this one paint only.
    void PaintNow() {
        maLog.maTexts.clear();
        Bar().Paint(Rectangle());
    }
    std::string TextAt(const Point& rPos) const {
        const DrawnText* p = maLog.Find(rPos);
        // The placeholder makes a missing text fail as a readable mismatch instead of a null
        // access.
        return p ? p->aText : std::string("<nothing drawn>");
    }

    // Members are destroyed in reverse order, so the backend, the log and the strings outlive the
    // windows that use them.
    HeadlessBackend maBackend;
    TextLog maLog;
    ResMgr maRes;
    std::unique_ptr<Window> mpTop;
    std::unique_ptr<ScoreWindow> mpBar;
};

// Hero, rockets and score take the background brush away until the next Paint; lives and level
// keep it. All five must store their value and ask for a repaint.
TEST_F(StatusBar, SettersStoreAndOnlyHeroRocketsAndScoreClearTheBackground) {
    struct SetterCase {
        const char* pName;
        void (*pSet)(ScoreWindow&);
        bool bClears;
        bool (*pStored)(const ScoreWindow&);
    };
    // The lambdas capture nothing, so they convert to the plain function pointers of the table.
    const SetterCase aCases[] = {
        {"SetHero", [](ScoreWindow& w) { w.SetHero(7010); }, true,
         [](const ScoreWindow& w) {
             return w.nHero == 7010;
         }},
        {"SetRockets", [](ScoreWindow& w) { w.SetRockets(2); }, true,
         [](const ScoreWindow& w) {
             return w.nRockets == 2;
         }},
        {"SetScore", [](ScoreWindow& w) { w.SetScore(4711); }, true,
         [](const ScoreWindow& w) {
             return w.nScore == 4711;
         }},
        {"SetLives", [](ScoreWindow& w) { w.SetLives(7); }, false,
         [](const ScoreWindow& w) {
             return w.nLives == 7;
         }},
        {"SetLevel", [](ScoreWindow& w) { w.SetLevel(12); }, false,
         [](const ScoreWindow& w) {
             return w.nLevel == 12;
         }},
    };
    for (const SetterCase& c : aCases) {
        PaintNow(); // leaves the grey brush in force
        ASSERT_TRUE(Bar().HasBackground());
        c.pSet(Bar());
        EXPECT_TRUE(c.pStored(Bar())) << c.pName << " did not store its value";
        // Looked at before the next PaintNow, which puts the brush back and would hide the
        // difference.
        EXPECT_EQ(Bar().HasBackground(), !c.bClears) << c.pName;
        EXPECT_TRUE(Bar().IsInvalid()) << c.pName << " must ask for a repaint";
        PaintNow();
        EXPECT_TRUE(Bar().HasBackground()) << "Paint puts the grey brush back after " << c.pName;
        EXPECT_EQ(Bar().GetBackgroundColor().GetColor(), kGrey);
    }
}

TEST_F(StatusBar, GaugeShowsTheAvailableRocketsInGreenFirst) {
    // The order goes from full to empty and up again, so boxes must change colour in both
    // directions between paints.
    for (uint16_t nRockets : {5, 0, 2, 4}) {
        Bar().SetRockets(nRockets);
        PaintNow();
        for (int32_t i = 0; i < 5; ++i) {
            const uint32_t nExpected = i < nRockets ? kGreen : kDarkRed;
            // Boxes start every 8 pixels: box 0 covers x 250 to 256 with a gap at 257, and box 4
            // starts at 282. With 2 rockets, boxes 0 and 1 are green and 2 to 4 dark red.
            const int32_t nLeft = 250 + 8 * i;
            // Both corners of the 7 x 8 box are inside it; the pixel after it is the gap.
            for (const Point& p : {Point(nLeft, 5), Point(nLeft + 6, 12), Point(nLeft + 3, 8)})
                EXPECT_EQ(At(p.X(), p.Y()), nExpected)
                    << nRockets << " rockets, box " << i << " at (" << p.X() << "," << p.Y() << ")";
            EXPECT_NE(At(nLeft + 7, 8), nExpected) << nRockets << " rockets: no gap after box " << i;
            EXPECT_NE(At(nLeft + 3, 4), nExpected) << "box " << i << " starts below y 5";
            EXPECT_NE(At(nLeft + 3, 13), nExpected) << "box " << i << " ends at y 12";
        }
    }
}

TEST_F(StatusBar, ScoreIsPaddedToSevenDigitsAndLongerOnesShownInFull) {
    struct ScoreCase {
        int32_t nScore;
        const char* pShown;
    };
    // 150 gets four leading zeros; the eight digits of 12345678 go past the width and must not be
    // cut.
    const ScoreCase aCases[] = {
        {0, "0000000"},
        {150, "0000150"},
        {1234567, "1234567"},
        {12345678, "12345678"},
    };
    for (const ScoreCase& c : aCases) {
        Bar().SetScore(c.nScore);
        PaintNow();
        EXPECT_EQ(TextAt(Point(560, 0)), c.pShown) << "score " << c.nScore;
    }
}

TEST_F(StatusBar, TextsStandAtTheirPlacesInWhite) {
    Bar().SetHero(7008);
    Bar().SetLives(2);
    Bar().SetLevel(19);
    Bar().SetScore(150);
    PaintNow();
    struct PlaceCase {
        Point aPos;
        const char* pText;
    };
    const PlaceCase aCases[] = {
        {Point(0, 0), "Hero"},    {Point(180, 0), "Rockets"}, {Point(300, 0), "Lives"},
        {Point(370, 0), "2"},     {Point(400, 0), "Level"},   {Point(460, 0), "19"},
        {Point(500, 0), "Score"}, {Point(560, 0), "0000150"},
    };
    for (const PlaceCase& c : aCases)
        EXPECT_EQ(TextAt(c.aPos), c.pText) << "at (" << c.aPos.X() << "," << c.aPos.Y() << ")";
    // Five labels and three numbers; the rockets have no number because the gauge shows them.
    EXPECT_EQ(maLog.maTexts.size(), 8u);
    for (const DrawnText& r : maLog.maTexts)
        EXPECT_EQ(r.nColour, 0xFFFFFFu) << r.aText;

    // The text shows as white on grey pixels in the score's place.
    int nWhite = 0;
    for (int32_t y = 0; y < 22; ++y)
        for (int32_t x = 560; x < 640; ++x)
            nWhite += At(x, y) == 0xFFFFFF ? 1 : 0;
    // A low bound rather than an exact count, so the check does not hang on the shapes of the
    // digits.
    EXPECT_GT(nWhite, 20) << "no white score text drawn";
    EXPECT_EQ(Bar().GetFont().GetFillColor().GetColor(), kGrey);

    Bar().SetHero(0);
    PaintNow();
    EXPECT_EQ(maLog.Find(Point(0, 0)), nullptr) << "hero 0 draws no name";
    // Only the name is missing; the other seven texts are still drawn where they were.
    EXPECT_EQ(maLog.maTexts.size(), 7u);
    EXPECT_EQ(TextAt(Point(180, 0)), "Rockets");
}

// Show sets bErase, and the next Paint fills the bar and resets it, so the fill happens once for
// each Show.
TEST_F(StatusBar, TheFirstPaintAfterShowFillsTheBarGrey) {
    Scribble();
    Bar().Show();
    EXPECT_EQ(Bar().bErase, 1);
    EXPECT_TRUE(Bar().IsVisible());
    PaintNow();
    EXPECT_EQ(Bar().bErase, 0);
    for (const Point& p : {Point(0, 0), Point(639, 21), Point(150, 18), Point(300, 21)})
        EXPECT_EQ(At(p.X(), p.Y()), kGrey) << "at (" << p.X() << "," << p.Y() << ")";

    // Without Show the next Paint draws over what is there.
    Scribble();
    // bErase is 0 now, so the junk must survive at points where Paint draws neither text nor
    // gauge.
    PaintNow();
    EXPECT_EQ(At(639, 21), kJunk);
    EXPECT_EQ(At(150, 18), kJunk);
}

TEST_F(StatusBar, TheToolkitRepaintFollowsTheBrushInForce) {
    mpTop->Show();
    Bar().Show();
    // No direct Paint call here: running the loop must carry out the repaint that showing the bar
    // asked for.
    maBackend.Advance(20);
    EXPECT_EQ(At(639, 21), kGrey) << "shown bar not painted grey";
    EXPECT_EQ(At(252, 8), kGreen);

    // SetLives: repainted over the grey brush, so the junk goes.
    Scribble();
    Bar().SetLives(1);
    maBackend.Advance(20);
    EXPECT_EQ(At(639, 21), kGrey);

    // SetRockets: repainted over the clear brush, so the junk stays where nothing is drawn.
    Scribble();
    Bar().SetRockets(1);
    maBackend.Advance(20);
    EXPECT_EQ(At(639, 21), kJunk);
    // With one rocket, x 252 lies in box 0 (250 to 256) and is green, while x 260 lies in box 1
    // (258 to 264) and is dark red.
    EXPECT_EQ(At(252, 8), kGreen);
    EXPECT_EQ(At(260, 8), kDarkRed);

    // Show's base form hides the bar.
    Bar().Show(FALSE);
    EXPECT_FALSE(Bar().IsVisible());
}
