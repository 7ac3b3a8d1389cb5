/*
 * Loads one system font at two sizes and compares glyph widths, after checking that a missing file
 * is reported as an Io error.
 */
#include "platform/FontMetrics.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FontMetricsTest, MeasuresGlyphsOfASystemFontAndRefusesMissingFiles) {
    const auto missing = FontMetrics::Load("/nonexistent/font.ttf", 20);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, engine::ErrorKind::Io);
    EXPECT_FALSE(FontMetrics::Load("/nonexistent/font.ttf", 0).ok());

    const auto file = FontMetrics::FindSystemFont("DejaVuSans.ttf");
    if (!file) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto small = FontMetrics::Load(*file, 20);
    auto large = FontMetrics::Load(*file, 40);
    ASSERT_TRUE(small.ok() && large.ok());
    EXPECT_TRUE(small.value()->HasGlyph(U'a'));
    // A private-use code point that the font lacks. Its advance is 0, not the width of a
    // substitute glyph.
    EXPECT_FALSE(small.value()->HasGlyph(U'\U0010FFFD'));
    EXPECT_EQ(small.value()->Advance(U'\U0010FFFD'), 0);
    EXPECT_GT(small.value()->Advance(U'a'), 0);
    EXPECT_GT(small.value()->Advance(U'm'), small.value()->Advance(U'i'));  // proportional, not monospace
    // Twice the size should give twice the advance, and the tolerance of 1 leaves room for
    // rounding.
    EXPECT_NEAR(large.value()->Advance(U'm'), 2 * small.value()->Advance(U'm'), 1);
}

}  // namespace
}  // namespace platform
