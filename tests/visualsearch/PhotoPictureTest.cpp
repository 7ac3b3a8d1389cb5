#include "engine/Texture2D.h"
#include "visualsearch/TextureScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelto {
namespace {

using engine::Color32;
using engine::Texture2D;

// Each pixel's red and green tell its source column and row (top row first).
Texture2D Numbered(int w, int h) {
    Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.SetPixel(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
    return t;
}

TEST(TextureScaleTest, QuarterTurnsSwapSidesAndMoveTheCornersAsOnScreen) {
    struct Case {
        RotatePosition rotation;
        int width, height;
        // where the source's top-left pixel lands
        int x, y;
    };
    for (const auto& c : {Case{RotatePosition::Left, 2, 3, 0, 2}, Case{RotatePosition::Right, 2, 3, 1, 0},
                          Case{RotatePosition::UpsideDown, 3, 2, 2, 1}, Case{RotatePosition::None, 3, 2, 0, 0},
                          Case{RotatePosition::Portrait, 3, 2, 0, 0}}) {
        SCOPED_TRACE(RotatePositionName(c.rotation));
        auto t = Numbered(3, 2);
        TextureScale::Rotate90Texture(t, c.rotation);
        ASSERT_EQ(t.width(), c.width);
        ASSERT_EQ(t.height(), c.height);
        EXPECT_EQ(t.GetPixel(c.x, c.y), (Color32{0, 0, 7, 255}));
    }
    // Left: the source's top-right pixel comes to the top left.
    auto t = Numbered(3, 2);
    TextureScale::Rotate90Texture(t, RotatePosition::Left);
    EXPECT_EQ(t.GetPixel(0, 0), (Color32{2, 0, 7, 255}));
    EXPECT_EQ(t.GetPixel(1, 2), (Color32{0, 1, 7, 255}));
}

TEST(TextureScaleTest, BilinearKeepsTheEndsAndInterpolatesBetween) {
    Texture2D t(2, 1);
    t.SetPixel(0, 0, {0, 0, 0, 255});
    t.SetPixel(1, 0, {200, 100, 0, 255});
    TextureScale::Bilinear(t, 3, 1);
    ASSERT_EQ(t.width(), 3);
    EXPECT_EQ(t.GetPixel(0, 0), (Color32{0, 0, 0, 255}));
    // x = 1 maps to source x 1 / 3 * 1: a third of the way.
    EXPECT_EQ(t.GetPixel(1, 0), (Color32{67, 33, 0, 255}));
}

TEST(TextureScaleTest, BilinearStaysInsideAPictureOnePixelWideOrHigh) {
    // A column of distinct rows: its second column would be the next row's pixel, and the last row's
    // lies past the picture. The row ratio is 1 / (4 / 3), so row y reads y * 0.75 of the source.
    auto column = Numbered(1, 4);
    TextureScale::Bilinear(column, 3, 4);
    ASSERT_EQ(column.width(), 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(column.GetPixel(x, y).g, std::lround(y * 0.75f)) << x << "," << y;
    auto row = Numbered(4, 1);
    TextureScale::Bilinear(row, 4, 2);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(row.GetPixel(x, 1).r, std::lround(x * 0.75f)) << x;
    // A side computed as 0 becomes 1.
    TextureScale::Bilinear(row, 0, 0);
    EXPECT_EQ(row.width(), 1);
    EXPECT_EQ(row.height(), 1);
}

TEST(TextureScaleTest, BilinearOverManyRowsMatchesOneRowAtATime) {
    // Every row part is written, whichever thread took it.
    auto t = Numbered(40, 97);
    TextureScale::Bilinear(t, 20, 61);
    ASSERT_EQ(t.height(), 61);
    const float ry = 1.f / (61.f / 96.f);
    for (int y = 0; y < 61; ++y) {
        EXPECT_EQ(t.GetPixel(5, y).b, 7) << y;
        EXPECT_NEAR(t.GetPixel(5, y).g, y * ry, 0.51) << y;
    }
}

TEST(TextureScaleTest, RotatePointTurnsCounterClockwiseAboutTheCentre) {
    auto p = TextureScale::RotatePoint({1, 0.5f}, {0.5f, 0.5f}, 90);
    EXPECT_NEAR(p.x, 0.5f, 1e-6f);
    EXPECT_NEAR(p.y, 1.f, 1e-6f);
    p = TextureScale::RotatePoint({0.1f, 0.2f}, {0.5f, 0.5f}, 180);
    EXPECT_NEAR(p.x, 0.9f, 1e-6f);
    EXPECT_NEAR(p.y, 0.8f, 1e-6f);
}

}  // namespace
}  // namespace zelto
