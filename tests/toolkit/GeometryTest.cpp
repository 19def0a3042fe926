// Value types and containers: rectangles, strings, the pointer list, resources by id.
#include <gtest/gtest.h>

#include "support/ToolkitPrint.h"
#include "toolkit/Toolkit.h"

// Checks the toolkit's value types and its pointer container through their public calls. The
// rectangle, string and printing tests mostly run tables of inputs against exact results. The
// resource tests fill a local ResMgr, load strings and bitmaps back through ResId, and compare
// pixel addresses to tell sharing from copying. The container tests share a fixture holding four
// pointers to its own ints, so entries are compared by address and the ints stay owned by the
// fixture.
TEST(Rectangle, FromPointAndSize) {
    struct Case {
        Point aPos;
        Size aSize;
        int32_t nRight, nBottom, nWidth, nHeight;
    };
    // Edges are inclusive, so right is left + width - 1: 250 + 7 - 1 = 256, and bottom is 5 + 8 -
    // 1 = 12. A zero width puts RECT_EMPTY in the right edge alone; the bottom is still 20 + 5 - 1
    // = 24, yet both GetWidth and GetHeight then give 0.
    const Case aCases[] = {
        {Point(0, 0), Size(640, 22), 639, 21, 640, 22},    {Point(250, 5), Size(7, 8), 256, 12, 7, 8},
        {Point(-3, -4), Size(1, 1), -3, -4, 1, 1},         {Point(10, 20), Size(0, 5), RECT_EMPTY, 24, 0, 0},
        {Point(10, 20), Size(5, 0), 14, RECT_EMPTY, 0, 0},
    };
    for (const Case& c : aCases) {
        const Rectangle aRect(c.aPos, c.aSize);
        // All cases share the expectations below, so the trace tells which row of the table
        // failed.
        SCOPED_TRACE("pos (" + std::to_string(c.aPos.X()) + ", " + std::to_string(c.aPos.Y()) + ") size " +
                     std::to_string(c.aSize.Width()) + " x " + std::to_string(c.aSize.Height()));
        EXPECT_EQ(aRect.Left(), c.aPos.X());
        EXPECT_EQ(aRect.Top(), c.aPos.Y());
        EXPECT_EQ(aRect.Right(), c.nRight);
        EXPECT_EQ(aRect.Bottom(), c.nBottom);
        EXPECT_EQ(aRect.GetWidth(), c.nWidth);
        EXPECT_EQ(aRect.GetHeight(), c.nHeight);
    }
}

TEST(Rectangle, FromTwoPointsKeepsThemAsGiven) {
    // Both corners belong to the rectangle, so the size is 256 - 250 + 1 = 7 by 12 - 5 + 1 = 8.
    const Rectangle aRect(Point(250, 5), Point(256, 12));
    EXPECT_EQ(aRect, Rectangle(250, 5, 256, 12));
    EXPECT_EQ(aRect.GetSize(), Size(7, 8));
}

TEST(String, ConversionsAndJoining) {
    // The casts here and below pick the constructor under test; a plain int literal would leave
    // that choice to overload resolution.
    EXPECT_EQ(String(long(-150)).str(), "-150");
    EXPECT_EQ(String(long(1234567890)).str(), "1234567890");
    EXPECT_EQ(String((unsigned short)65535).str(), "65535");
    // A null C string has to give an empty text instead of being read.
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).str(), "");
    String aText("Level");
    aText += " ";
    aText += String(long(20));
    EXPECT_EQ(aText.str(), "Level 20");
    EXPECT_EQ((String("a") + String("b")).str(), "ab");
    // Five letters, but ü and ß take two bytes each: 3 + 2 * 2 = 7.
    EXPECT_EQ(String("Grüße").Len(), 7u) << "length counts UTF-8 bytes";
}

TEST(ResId, StringsAndBitmapsComeFromTheManager) {
    ResMgr aMgr;
    aMgr.AddString(7001, "Quorvan");
    aMgr.AddBitmap(17016, Bitmap(Size(2, 1), {0x112233, 0xFFFFFF}));
    EXPECT_EQ(String(ResId(7001, &aMgr)).str(), "Quorvan");
    EXPECT_TRUE(String(ResId(7002, &aMgr)).IsEmpty()) << "an unknown id gives an empty text";
    EXPECT_TRUE(String(ResId(7001, nullptr)).IsEmpty()) << "no manager gives an empty text";
    const Bitmap aBmp(ResId(17016, &aMgr));
    EXPECT_EQ(aBmp.GetSizePixel(), Size(2, 1));
    EXPECT_EQ(aBmp.GetPixel(0, 0), 0x112233u);
    EXPECT_TRUE(Bitmap(ResId(17017, &aMgr)).IsEmpty());
}

TEST(Bitmap, PixelsThatDoNotMatchTheSizeGiveAnEmptyBitmap) {
    // A 3 x 3 bitmap needs 9 pixels and gets 8. The next line has a negative width, which must
    // give an empty bitmap as well, although no pixels are passed.
    EXPECT_TRUE(Bitmap(Size(3, 3), std::vector<uint32_t>(8)).IsEmpty());
    EXPECT_TRUE(Bitmap(Size(-1, 2), std::vector<uint32_t>()).IsEmpty());
    EXPECT_EQ(Bitmap(Size(1, 1), {0xFF123456}).GetPixel(0, 0), 0x123456u) << "the unused top byte is cleared";
}

TEST(Bitmap, CopiesAndImagesShareThePixels) {
    ResMgr aMgr;
    aMgr.AddBitmap(17016, Bitmap(Size(2, 1), {0x112233, 0xFFFFFF}));
    // This refers to the manager's own entry, so it is used before id 17016 is added again below
    // and not after.
    const Bitmap& rPacked = *aMgr.FindBitmap(17016);
    const Bitmap aLoaded(ResId(17016, &aMgr));
    const Image aImage(aLoaded, Color(COL_WHITE));
    // Equal data addresses prove that loading and wrapping in an Image copied no pixels; comparing
    // the values alone would also pass for copies.
    EXPECT_EQ(aLoaded.GetPixels().data(), rPacked.GetPixels().data());
    EXPECT_EQ(aImage.GetBitmap().GetPixels().data(), rPacked.GetPixels().data());
    EXPECT_EQ(aImage.GetBitmap().GetPixels(), (std::vector<uint32_t>{0x112233, 0xFFFFFF}));
    // The pack's bitmap may go: the copies keep the pixels.
    aMgr.AddBitmap(17016, Bitmap());
    EXPECT_EQ(aImage.GetBitmap().GetPixel(0, 0), 0x112233u);
    // A default bitmap still hands out a usable, empty pixel list.
    EXPECT_TRUE(Bitmap().GetPixels().empty());
}

class ContainerTest : public ::testing::Test {
protected:
    // Inserting without a position appends, so the entry at index i points to maItems[i].
    ContainerTest() : maList(1024, 0, 1) {
        for (int& n : maItems)
            maList.Insert(&n);
    }
    // Declared before maList, so the ints exist before the list is filled and outlive it on
    // destruction.
    int maItems[4] = {0, 1, 2, 3};
    Container maList;
};

TEST_F(ContainerTest, IndexRules) {
    EXPECT_EQ(maList.Count(), 4u);
    EXPECT_EQ(maList.GetObject(0), &maItems[0]);
    EXPECT_EQ(maList.GetObject(3), &maItems[3]);
    EXPECT_EQ(maList.GetObject(4), nullptr) << "past the end gives null";
    EXPECT_EQ(maList.GetPos(&maItems[2]), 2u);
    // The search goes by address, so a local that was never inserted is not found.
    int nOther = 9;
    EXPECT_EQ(maList.GetPos(&nOther), CONTAINER_ENTRY_NOTFOUND);
}

TEST_F(ContainerTest, RemoveMovesLaterEntriesDown) {
    struct Case {
        uint32_t nRemove;
        void* pExpected;
        std::vector<int> aLeft; // indices into maItems, in list order
    };
    // Removing index 1 returns &maItems[1] and leaves 0, 2, 3, so the entry once at 2 is now at 1.
    // An index past the end returns null and changes nothing. The same holds for
    // CONTAINER_ENTRY_NOTFOUND, which means a failed GetPos result can go straight into Remove.
    const std::vector<Case> aCases = {
        {1, &maItems[1], {0, 2, 3}},
        {0, &maItems[0], {1, 2, 3}},
        {3, &maItems[3], {0, 1, 2}},
        {4, nullptr, {0, 1, 2, 3}},
        {CONTAINER_ENTRY_NOTFOUND, nullptr, {0, 1, 2, 3}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE("Remove(" + std::to_string(c.nRemove) + ")");
        Container aList(1024, 0, 0);
        for (int& n : maItems)
            aList.Insert(&n);
        EXPECT_EQ(aList.Remove(c.nRemove), c.pExpected);
        // This must stop the test on a mismatch, because the loop below indexes aLeft by the
        // list's own count.
        ASSERT_EQ(aList.Count(), c.aLeft.size());
        for (uint32_t i = 0; i < aList.Count(); ++i)
            EXPECT_EQ(aList.GetObject(i), &maItems[c.aLeft[i]]) << "at " << i;
    }
}

TEST_F(ContainerTest, DownwardRemovalWalkVisitsEveryEntryOnce) {
    int nVisited = 0;
    // The condition compares before it decrements, so the body sees 3, 2, 1, 0 and an empty list
    // is skipped, even though the index is unsigned. Going down, each removal moves no entry that
    // is still to be visited.
    for (uint32_t i = maList.Count(); i-- > 0;) {
        EXPECT_EQ(maList.Remove(i), &maItems[i]);
        ++nVisited;
    }
    EXPECT_EQ(nVisited, 4);
    EXPECT_EQ(maList.Count(), 0u);
}

TEST_F(ContainerTest, InsertAtPositionAndClear) {
    int nNew = 7;
    maList.Insert(&nNew, 1);
    EXPECT_EQ(maList.GetObject(1), &nNew);
    EXPECT_EQ(maList.GetObject(2), &maItems[1]);
    int nLast = 8;
    // Position 100 lies past the five entries, so the pointer is appended.
    maList.Insert(&nLast, 100);
    EXPECT_EQ(maList.GetObject(maList.Count() - 1), &nLast);
    maList.Clear();
    EXPECT_EQ(maList.Count(), 0u);
    EXPECT_EQ(maItems[2], 2) << "clearing leaves the pointed-at objects alone";
}

// What a failing comparison of the value types shows.
TEST(Printing, ValueTypesShowTheirFields) {
    // A default rectangle has its right and bottom edges at RECT_EMPTY, which is printed by name
    // and not as a number.
    const struct {
        std::string aShown, aExpected;
    } aCases[] = {
        {::testing::PrintToString(Point(-3, 40)), "Point(-3, 40)"},
        {::testing::PrintToString(Size(640, 480)), "Size(640, 480)"},
        {::testing::PrintToString(Rectangle(1, 2, 30, 40)), "Rectangle(1, 2, 30, 40)"},
        {::testing::PrintToString(Rectangle()), "Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY)"},
        {::testing::PrintToString(Color(0x00FF0A)), "Color(0x00FF0A)"},
        {::testing::PrintToString(Color(0x123456)) + " " + ::testing::PrintToString(255),
         "Color(0x123456) 255"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(c.aShown, c.aExpected);
}
