// Button strips and window masks.
#include "ui/skin/CSkin.h"
#include "ui/skin/CSkinCatalogue.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace brivex {
namespace {

// Ids of button bitmaps, each expected to be a strip of three equal frames side by side.
const int kButtons[] = {145, 146, 339, 147, 148, 341, 340, 151, 318, 153, 166, 167, 154, 155, 156, 165,
                        266, 269, 270, 272, 283, 274, 275, 276, 277, 278, 285, 286, 174, 133, 191, 279, 316, 317};

// Alpha is forced to opaque first, so a pixel matches only on its RGB part.
bool IsMagenta(const QImage& image, int x, int y) {
    return (image.pixel(x, y) | 0xFF000000u) == CSkin::kMagenta;
}

TEST(SkinStrip, ButtonsAreThreeDistinctFramesWithClearCorners) {
    for (int id : kButtons) {
        SCOPED_TRACE(id);
        const QImage strip = CSkin::Bitmap(id).toImage();
        ASSERT_FALSE(strip.isNull());
        // ASSERT stops this id here, because a width that does not divide by 3 would give frames
        // of unequal size.
        ASSERT_EQ(strip.width() % 3, 0);
        // For example, a 48 x 16 strip gives 16-pixel frames starting at x = 0, 16 and 32.
        const int w = strip.width() / 3;
        const int h = strip.height();
        const QImage normal = strip.copy(0, 0, w, h);
        const QImage hover = strip.copy(w, 0, w, h);
        const QImage disabled = strip.copy(2 * w, 0, w, h);
        // All three pairs must differ, so a strip that repeats one frame fails.
        EXPECT_NE(normal, hover);
        EXPECT_NE(normal, disabled);
        EXPECT_NE(hover, disabled);
        // In every frame two opposite corners are the transparent key and the centre is drawn.
        for (const QImage* frame : {&normal, &hover, &disabled}) {
            EXPECT_TRUE(IsMagenta(*frame, 0, 0));
            EXPECT_TRUE(IsMagenta(*frame, w - 1, h - 1));
            EXPECT_FALSE(IsMagenta(*frame, w / 2, h / 2));
        }
    }
}

TEST(SkinMask, MainSkinRegionFollowsTheWindowOutline) {
    // The region must reach every edge of the 187 x 324 skin, though its corners are cut away.
    const QRegion region = CSkin::MaskRegion(CSkin::Bitmap(129));
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 187, 324));
    struct Probe {
        int x;
        int y;
        bool inside;
    };
    // The corners and the narrow waist lie outside the outline, while the body, side edges,
    // data-rate bar, view area and exit button lie inside.
    const Probe probes[] = {
        {0, 0, false},    {186, 0, false}, {0, 323, false}, {186, 323, false},  // rounded corners
        {1, 250, false},  {185, 250, false},                                    // the waist
        {93, 162, true},  {93, 2, true},   {0, 100, true},  {186, 100, true},   // body and edges
        {8, 310, true},   {178, 319, true},                                     // data-rate bar
        {13, 194, true},  {172, 298, true}, {163, 4, true}, {178, 19, true},    // view area, exit button
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        EXPECT_EQ(region.contains(QPoint(probe.x, probe.y)), probe.inside);
    }
}

TEST(SkinMask, ShapedSkinsHaveNoStrayMagentaInside) {
    // A magenta pixel inside a window would punch a hole in it.
    for (int id : {129, 173, 315}) {
        // Ids 129, 173 and 315 are the skins of shaped windows.
        SCOPED_TRACE(id);
        const QImage image = CSkin::Bitmap(id).toImage();
        const QRegion region = CSkin::MaskRegion(CSkin::Bitmap(id));
        EXPECT_FALSE(IsMagenta(image, image.width() / 2, image.height() / 2));
        EXPECT_TRUE(IsMagenta(image, 0, 0));
        // A bounding rectangle equal to the whole image means drawn pixels reach all four edges,
        // even though the corners are magenta.
        EXPECT_EQ(region.boundingRect(), image.rect());
    }
}

TEST(SkinMask, RegionLeavesOutExactlyTheMagentaPixels) {
    // A 4 x 3 image holds two exact magenta pixels and one that differs by one in red.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixel(0, 0, CSkin::kMagenta);
    image.setPixel(3, 2, CSkin::kMagenta);
    image.setPixel(1, 1, qRgb(254, 0, 255));  // near magenta stays part of the window
    const QRegion region = CSkin::MaskRegion(QPixmap::fromImage(image));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Only the two exact key pixels fall outside the region; the other ten, the
            // near-magenta one included, stay inside.
            const bool magenta = (x == 0 && y == 0) || (x == 3 && y == 2);
            EXPECT_EQ(region.contains(QPoint(x, y)), !magenta);
        }
    }
    // A null pixmap gives an empty region.
    EXPECT_TRUE(CSkin::MaskRegion(QPixmap()).isEmpty());
}

TEST(SkinIcon, AppIconHasTheThreeSizes) {
    const QIcon icon = CSkin::AppIcon();
    ASSERT_FALSE(icon.isNull());
    // The icon must offer 16, 32 and 48 pixel squares; other sizes may be present as well.
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 32, 48}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(sizes.contains(QSize(side, side)));
    }
}

}  // namespace
}  // namespace brivex
