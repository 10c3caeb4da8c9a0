// The skin's bitmaps: every id the windows name, at the size its place needs.
#include "ui/skin/CSkin.h"
#include "ui/skin/CSkinCatalogue.h"
#include "ui/skin/CSkinPalette.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace brivex {
namespace {

struct SizedId {
    int id;
    int width;
    int height;
};

// The main window: the skin, its buttons as three-frame strips (the frame
// fits between its neighbours in the button row), and each indicator at its
// control's size.
const std::vector<SizedId> kMainWindow = {
    {129, 187, 324},
    {145, 48, 16}, {146, 48, 16}, {339, 48, 16},
    {147, 141, 26}, {148, 141, 26},
    {341, 84, 28}, {340, 84, 28}, {151, 84, 28}, {318, 84, 28},
    // battery 19 x 13
    {135, 19, 13}, {175, 19, 13}, {176, 19, 13}, {177, 19, 13}, {178, 19, 13}, {245, 19, 13},
    // 1x and EV-DO signal 15 x 11
    {136, 15, 11}, {179, 15, 11}, {183, 15, 11}, {181, 15, 11}, {182, 15, 11}, {180, 15, 11},
    {214, 15, 11}, {215, 15, 11}, {216, 15, 11}, {217, 15, 11}, {218, 15, 11}, {219, 15, 11}, {220, 15, 11},
    // service 43 x 13 with its variants
    {137, 43, 13}, {171, 43, 13}, {172, 43, 13}, {302, 43, 13}, {303, 43, 13}, {304, 43, 13}, {305, 43, 13},
    // SMS 14 x 13, call 13 x 11, lamps 12 x 12
    {139, 14, 13}, {231, 14, 13}, {230, 14, 13},
    {138, 13, 11}, {140, 13, 11},
    {141, 12, 12}, {142, 12, 12}, {143, 12, 12}, {144, 12, 12},
    // roaming 13 x 13, diversity 17 x 13, charge 17 x 13
    {CSkinCatalogue::kRoamingBitmap, 13, 13},
    {226, 17, 13}, {312, 17, 13},
    {246, 17, 13}, {255, 17, 13}, {257, 17, 13}, {258, 17, 13},
    // data-rate bar 171 x 10
    {232, 171, 10}, {233, 171, 10}, {234, 171, 10}, {235, 171, 10}, {236, 171, 10}, {237, 171, 10},
    {238, 171, 10}, {239, 171, 10}, {240, 171, 10}, {241, 171, 10}, {242, 171, 10}, {243, 171, 10},
    {244, 171, 10},
};

// The other windows: keypad, phonebook, settings and the small dialogs.
const std::vector<SizedId> kOtherWindows = {
    {153, 123, 22}, {166, 96, 22}, {167, 144, 22},
    {154, 120, 18}, {155, 120, 18}, {156, 120, 18}, {157, 120, 18}, {158, 120, 18}, {159, 120, 18},
    {160, 120, 18}, {161, 120, 18}, {162, 120, 18}, {163, 120, 18}, {164, 120, 18}, {165, 120, 18},
    {266, 192, 22}, {269, 192, 22}, {270, 192, 22}, {272, 192, 22}, {283, 216, 22}, {132, 48, 16},
    {173, 344, 326}, {174, 168, 22}, {133, 132, 18},
    {274, 150, 22}, {275, 150, 22}, {276, 150, 22}, {277, 150, 22}, {278, 150, 22}, {285, 150, 22},
    {286, 150, 22},
    {170, 344, 145}, {191, 144, 22}, {279, 144, 22}, {315, 240, 177}, {316, 192, 24}, {317, 192, 24},
};

void ExpectSizes(const std::vector<SizedId>& table) {
    for (const SizedId& row : table) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(CSkin::Has(row.id));
        const QPixmap pixmap = CSkin::Bitmap(row.id);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.width(), row.width);
        EXPECT_EQ(pixmap.height(), row.height);
    }
}

TEST(SkinBitmap, MainWindowIdsHaveTheirPlacesSize) {
    ExpectSizes(kMainWindow);
}

TEST(SkinBitmap, OtherWindowIdsHaveTheirSize) {
    ExpectSizes(kOtherWindows);
}

TEST(SkinBitmap, UnknownIdsGiveNullPixmaps) {
    for (int id : {-1, 0, 128, 1041, 99999}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(CSkin::Has(id));
        EXPECT_TRUE(CSkin::Bitmap(id).isNull());
    }
}

TEST(SkinBitmap, EveryCataloguedImageIsDrawnAtItsDeclaredSize) {
    for (const auto& entry : CSkinCatalogue::Entries()) {
        SCOPED_TRACE(entry.id);
        EXPECT_EQ(entry.draw().size(), entry.size);
    }
}

// Pixels of `image` that differ from `other` at the same place.
int DifferingPixels(const QImage& image, const QImage& other) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += (image.pixel(x, y) != other.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Ids listed from the emptiest to the fullest show more and more lit: a
// swapped id shows up as a step that does not grow.
TEST(SkinBitmap, LevelIdsGrowInTheirOrder) {
    const std::vector<std::vector<int>> scales = {
        {136, 179, 183, 181, 182, 180},                                  // 1x signal
        {220, 215, 216, 217, 218, 219},                                  // EV-DO signal
        {135, 175, 176, 177, 178},                                       // battery
        {236, 235, 233, 234, 232, 237, 238, 239, 240, 241, 242, 243, 244}  // data rate
    };
    for (const auto& scale : scales) {
        const QImage empty = CSkin::Bitmap(scale.front()).toImage();
        int previous = -1;
        for (size_t i = 1; i < scale.size(); ++i) {
            SCOPED_TRACE(scale[i]);
            const int lit = DifferingPixels(CSkin::Bitmap(scale[i]).toImage(), empty);
            EXPECT_GT(lit, previous);
            previous = lit;
        }
    }
}

// Indicators are painted on the colour of the strip or panel behind them, so
// they show no box around themselves on the main window.
TEST(SkinBitmap, IndicatorsMatchTheSkinBehindThem) {
    struct Place {
        int id;
        int x;
        int y;
    };
    const std::vector<Place> places = {
        {136, 29, 36}, {180, 29, 36}, {219, 29, 36}, {CSkinCatalogue::kRoamingBitmap, 46, 35}, {138, 60, 37},
        {139, 74, 36}, {226, 90, 38}, {137, 108, 35}, {178, 136, 38},
        {141, 29, 115}, {143, 45, 115}, {246, 140, 114},
    };
    const QImage skin = CSkin::Bitmap(129).toImage();
    for (const Place& place : places) {
        SCOPED_TRACE(place.id);
        const QImage indicator = CSkin::Bitmap(place.id).toImage();
        const int right = indicator.width() - 1;
        EXPECT_EQ(indicator.pixel(right, 0), skin.pixel(place.x + right, place.y));
    }
}

}  // namespace
}  // namespace brivex
