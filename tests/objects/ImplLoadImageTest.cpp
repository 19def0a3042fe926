/*
 * Checks that ImplLoadImage turns a bitmap resource into an image with white as its transparent
 * colour, and that drawing such an image leaves out its white pixels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PlayField.h"
#include "objects/ImplLoadImage.h"
#include "toolkit/Image.h"

TEST(ImplLoadImage, MakesAnImageOfTheBitmapWithWhiteTransparent) {
    ResMgr aRes;
    aRes.AddBitmap(17006, playfield::Solid(Size(40, 30), 0x123456));
    // The caller owns the returned image, hence the unique_ptr.
    std::unique_ptr<Image> pImage(ImplLoadImage(17006, &aRes));
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetSizePixel(), Size(40, 30));
    EXPECT_EQ(pImage->GetTransparentColor().GetColor(), 0xFFFFFFu);
    EXPECT_EQ(pImage->GetBitmap().GetPixel(39, 29), 0x123456u);
}

TEST(ImplLoadImage, AMissingIdGivesAnEmptyImage) {
    ResMgr aRes;
    std::unique_ptr<Image> pImage(ImplLoadImage(17999, &aRes));
    // A missing bitmap shows as size 0 x 0, not as a null pointer.
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetSizePixel(), Size(0, 0));
}

TEST_F(PlayField, WhitePixelsOfASpriteAreNotPainted) {
    // A manager of its own is used, as the fixture's already holds a solid bitmap under 17016.
    ResMgr aRes;
    // Left column white, right column red.
    aRes.AddBitmap(17016, Bitmap(Size(2, 1), {0xFFFFFF, 0xFF0000}));
    std::unique_ptr<Image> pImage(ImplLoadImage(17016, &aRes));
    Dev().SetFillColor(Color(0x0000FF));
    Dev().SetPen(Pen(Color(0x0000FF)));
    Dev().DrawRect(Rectangle(Point(10, 10), Point(11, 10)));
    Dev().DrawImage(Point(10, 10), pImage.get(), 0);
    EXPECT_EQ(At(10, 10), 0x0000FFu) << "the white pixel must leave the blue beneath";
    EXPECT_EQ(At(11, 10), 0xFF0000u);
}
