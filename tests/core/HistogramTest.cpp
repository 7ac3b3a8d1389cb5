/*
 * Feeds single samples to a Histogram and compares bins, maximum, mean and text with values worked
 * out by hand. A sample has a width, and its weight is shared among the bins it covers. Bins from
 * 0 up and bins below 0 live in separate arrays, which grow only if the constructor's last
 * argument allows it.
 */
#include "core/Histogram.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelto::test {
namespace {

TEST(HistogramTest, NarrowSampleInsideABinAddsExactlyOne) {
    Histogram h(1, 4, 0.5f, false);
    h.AddSample(2.5f);  // covers 2.25 .. 2.75
    EXPECT_EQ(h.GetBin(2), 1);
    EXPECT_EQ(h.globalMaxIndex, 2);
    EXPECT_EQ(h.globalMaxValue, 1);
    h.AddSample(-0.5f);  // bin -1 is the first negative entry
    EXPECT_EQ(h.negativeValues[0], 1);
    // The half bin moves the result from lower edges to bin centres: (2 - 1) / 2 + 0.5 = 1, the
    // mean of 2.5 and -0.5.
    EXPECT_NEAR(h.EstimatedMean(), (2 * 1 + -1 * 1) / 2.f + 0.5f, 1e-5);
}

TEST(HistogramTest, WideSampleSpreadsItsKernelOverTheBinsItCovers) {
    Histogram h(1, 8, 2, false);
    h.AddSample(3.5f);  // 2.5 .. 4.5: part of bin 2, all of 3, part of 4
    EXPECT_NEAR(h.GetBin(2), h.AreaUnderCurve(2.5f, 3), 1e-6);
    EXPECT_NEAR(h.GetBin(3), h.AreaUnderCurve(3, 4), 1e-6);
    EXPECT_NEAR(h.GetBin(4), h.AreaUnderCurve(4, 4.5f), 1e-6);
    EXPECT_EQ(h.GetBin(5), 0);
}

TEST(HistogramTest, SmallMaximumGivesMeanZero) {
    Histogram h(1, 4, 2, false);
    EXPECT_EQ(h.EstimatedMean(), 0);
    // Without the cut-off for small maxima, a lone bin 1 would give a mean of 1.5.
    h.positiveValues[1] = 0.01f;
    h.globalMaxValue = 0.01f;
    EXPECT_EQ(h.EstimatedMean(), 0);
}

TEST(HistogramTest, BinsGrowByDoublingOnlyWhenAllowed) {
    Histogram grows(1, 3, 0.5f, true);
    grows.AddSample(8.5f);
    // Bin 8 needs nine entries, so 3 doubles to 6 and then 12. Bin -5 sits at index 4, where one
    // doubling is enough.
    EXPECT_EQ(grows.positiveValues.size(), 12u);
    EXPECT_EQ(grows.GetBin(8), 1);
    grows.AddSample(-4.5f);  // bin -5
    EXPECT_EQ(grows.negativeValues.size(), 6u);

    Histogram fixed(1, 3, 0.5f, false);
    fixed.AddSample(8.5f);
    EXPECT_EQ(fixed.positiveValues.size(), 3u);
    EXPECT_EQ(fixed.globalMaxValue, 0);
}

TEST(HistogramTest, WildSamplesAreDroppedInsteadOfGrowingWithoutBound) {
    Histogram h(1, 2, 0.5f, true);
    for (float wild : {1e9f, -1e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                       70000.5f /* past the cap */})
        h.AddSample(wild);
    EXPECT_EQ(h.positiveValues.size(), 2u);
    EXPECT_EQ(h.negativeValues.size(), 2u);
    h.AddSample(60000.5f);  // still under the cap
    EXPECT_EQ(h.positiveValues.size(), static_cast<size_t>(Histogram::kMaxBins));
    EXPECT_EQ(h.GetBin(60000), 1);
}

TEST(HistogramTest, TextListsBinsFromMostNegativeUp) {
    Histogram h(1, 2, 0.5f, false);
    h.AddSample(-1.5f);  // bin -2
    h.positiveValues[1] = 0.123f;
    // Weights print as whole percentages, 0.123 as 12.
    EXPECT_EQ(h.ToString(), "  100 |     0 |     0 |    12");
}

}  // namespace
}  // namespace zelto::test
