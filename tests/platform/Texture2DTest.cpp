/*
 * Checks that a texture survives encoding and decoding: exactly through PNG, closely through JPEG.
 * It also checks that a failed load or an empty texture gives an error and changes nothing.
 */
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using engine::Color32;
using engine::Texture2D;

// Both sides must be at least 2, since the colour steps divide by w - 1 and h - 1. At width 17, x
// = 1 gives red 255 / 16 = 15 and alpha 254, so neighbouring pixels differ and a shifted row or
// column would show.
Texture2D Gradient(int w, int h) {
    Texture2D t(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            t.SetPixel(x, y, {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), 128, uint8_t(255 - x)});
        }
    }
    return t;
}

TEST(Texture2DTest, PngRoundTripKeepsEveryPixelAndAlpha) {
    Texture2D source = Gradient(17, 9);
    auto png = source.EncodeToPNG();
    ASSERT_TRUE(png) << png.error().message;
    // The starting size differs from the image's, so loading has to resize the texture.
    Texture2D loaded(2, 2);
    ASSERT_TRUE(loaded.LoadImage(png.value()));
    EXPECT_EQ(loaded.width(), 17);
    EXPECT_EQ(loaded.height(), 9);
    EXPECT_EQ(loaded.pixels(), source.pixels());
    EXPECT_EQ(loaded.GetPixel(0, 0), (Color32{0, 0, 128, 255}));  // the top row comes first
}

TEST(Texture2DTest, JpegRoundTripKeepsSizeAndColoursClose) {
    Texture2D source(32, 16);
    source.Fill({200, 40, 90, 255});
    for (int quality : {50, 100}) {
        auto jpg = source.EncodeToJPG(quality);
        ASSERT_TRUE(jpg) << jpg.error().message;
        ASSERT_GE(jpg->size(), 3u);
        EXPECT_EQ((*jpg)[0], 0xFF);
        EXPECT_EQ((*jpg)[1], 0xD8);
        Texture2D loaded;
        ASSERT_TRUE(loaded.LoadImage(jpg.value()));
        ASSERT_EQ(loaded.width(), 32);
        ASSERT_EQ(loaded.height(), 16);
        Color32 c = loaded.GetPixel(10, 5);
        // JPEG is lossy, so each channel may drift by 6, even at quality 50. It stores no alpha,
        // which therefore comes back as 255.
        EXPECT_LE(std::abs(c.r - 200), 6) << quality;
        EXPECT_LE(std::abs(c.g - 40), 6) << quality;
        EXPECT_LE(std::abs(c.b - 90), 6) << quality;
        EXPECT_EQ(c.a, 255);
    }
}

TEST(Texture2DTest, UndecodableBytesLeaveTheTextureAsItWas) {
    Texture2D t(2, 2);
    t.Fill({1, 2, 3, 4});
    auto png = Gradient(8, 8).EncodeToPNG().value();
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    // In turn: no bytes, a web page, a PNG cut in half, and a JPEG start with no image behind it.
    // The halved PNG has a valid header, so the decoder must finish before the texture is touched.
    std::vector<std::vector<uint8_t>> bad = {{}, {'<', 'h', 't', 'm', 'l', '>'}, truncated, {0xFF, 0xD8, 0xFF, 0x00}};
    for (const auto& bytes : bad) {
        auto loaded = t.LoadImage(bytes);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().kind, engine::ErrorKind::Parse);
        EXPECT_EQ(t.width(), 2);
        EXPECT_EQ(t.GetPixel(1, 1), (Color32{1, 2, 3, 4}));
    }
}

TEST(Texture2DTest, EmptyTexturesDoNotEncode) {
    Texture2D empty;
    EXPECT_FALSE(empty.EncodeToPNG());
    EXPECT_FALSE(empty.EncodeToJPG(90));
    EXPECT_EQ(empty.GetPixel(0, 0), (Color32{0, 0, 0, 0}));
}

}  // namespace
