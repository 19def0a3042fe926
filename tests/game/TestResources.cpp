/*
 * Supplies the in-memory texts and pictures the game tests run on, and notes down what the toolkit
 * shows. One table of bitmap ids and sizes feeds both the resource manager's constructor and
 * BitmapSize, and BitmapColour gives the fill for each id, so a test can work out what a picture
 * looks like without loading it. The recorder appends to its lists in call order, and tests read
 * them back directly or by text.
 */
#include "TestResources.h"

#include <map>

#include "toolkit/Bitmap.h"
#include "toolkit/MessBox.h"

namespace text {
std::string Hero(int i) {
    return "Pilot " + std::to_string(i);
}
std::string Description(int i) {
    return "Story of pilot " + std::to_string(i);
}
} // namespace text

namespace {
// Bitmap ids with the size of the picture they stand for.
const std::map<uint16_t, Size>& Sizes() {
    static const std::map<uint16_t, Size> aSizes = [] {
        std::map<uint16_t, Size> a;
        for (uint16_t n : {17000, 17001, 17002, 17003, 17009, 17010, 17011, 17012, 17029, 17030, 17031})
            a[n] = Size(30, 20);
        for (uint16_t n : {17004, 17005, 17006})
            a[n] = Size(40, 30);
        a[17007] = a[17008] = Size(6, 16);
        for (uint16_t n = 17013; n <= 17015; ++n)
            a[n] = Size(30, 24);
        a[17016] = Size(8, 12);
        for (uint16_t n = 17017; n <= 17026; ++n)
            a[n] = Size(32, 16);
        a[17028] = Size(600, 180);
        a[17032] = Size(40, 216);
        a[17033] = Size(530, 80);
        return a;
    }();
    return aSizes;
}
} // namespace

// Splits the offset from 17000 into a remainder and a quotient by 12, each feeding its own digits.
// Id 17013 gives n = 13, so 0x200000 + 0x002000 + 0x21 = 0x202021. The largest id in the table,
// 17033, gives 0xA03021, so the two parts never overlap there.
uint32_t BitmapColour(uint16_t nId) {
    // Distinct, never white or black, and apart from the colours the game draws itself.
    const uint32_t n = nId - 17000u;
    return 0x100000u * (1 + n % 12) + 0x001000u * (1 + n / 12) + 0x21;
}

// Throws std::out_of_range for an id without an entry, such as 17027, so a mistyped id ends the
// test instead of yielding an empty size.
Size BitmapSize(uint16_t nId) {
    return Sizes().at(nId);
}

TestResMgr::TestResMgr(bool* pDeleted) : mpDeleted(pDeleted) {
    AddString(7001, text::kTitle);
    // The two runs of five leave 7007 free for the caption: descriptions take 7002 to 7006, names
    // 7008 to 7012.
    for (int i = 0; i < 5; ++i) {
        AddString(uint16_t(7002 + i), text::Description(i));
        AddString(uint16_t(7008 + i), text::Hero(i));
    }
    AddString(7007, text::kCaption);
    AddString(7013, "Rockets");
    AddString(7014, "Lives");
    AddString(7015, "Score");
    AddString(7016, "Level");
    AddString(7017, text::kClearedPre);
    AddString(7018, text::kClearedPost);
    AddString(7019, text::kLostPre);
    AddString(7020, text::kLostPost);
    AddString(7021, text::kGameOver);
    AddString(7022, text::kHighPre);
    AddString(7023, text::kHighMid);
    AddString(7024, text::kHighPost);
    AddString(7025, text::kPause);
    AddString(7026, text::kHeading);
    for (const auto& [nId, aSize] : Sizes()) {
        std::vector<uint32_t> aPixels(size_t(aSize.Width()) * aSize.Height(), BitmapColour(nId));
        AddBitmap(nId, Bitmap(aSize, std::move(aPixels)));
    }
}

// The flag is written at destruction, so the bool must outlive the manager.
TestResMgr::~TestResMgr() {
    if (mpDeleted)
        *mpDeleted = true;
}

// The texts are copied, so an entry stays valid after its box is gone. Without a backend the time
// is recorded as 0.
void Recorder::OnBoxExecute(const MessBox& rBox) {
    aBoxes.push_back(
        {rBox.GetText().str(), rBox.GetMessText().str(), pBackend ? pBackend->GetElapsedMs() : 0});
}

void Recorder::OnDrawText(const OutputDevice& rDev, const Point& rPos, const Color& rColour,
                          const String& rText) {
    aTexts.push_back({rDev.GetClassName(), rText.str(), rPos.X(), rPos.Y(), rColour.GetColor(),
                      pBackend ? pBackend->GetElapsedMs() : 0});
}

std::vector<Recorder::Text> Recorder::TextsOf(const std::string& rText) const {
    std::vector<Text> aFound;
    for (const Text& r : aTexts)
        if (r.aText == rText)
            aFound.push_back(r);
    return aFound;
}
