/*
 * Spreads each sample over neighbouring bins and tracks the highest bin as it goes, so the mean
 * can be estimated around the peak without searching for it.
 */
#include "core/Histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelto {
namespace {
constexpr float kTwoPi = 6.2831855f;
}

// Size and width are divided by, so neither may be zero. Width is counted in bins, because
// AddSample applies it after scaling the position.
Histogram::Histogram(float size, int startBins, float width, bool moreBins)
    : binSize(size),
      invBinSize(1 / size),
      sampleWidth(width),
      halfSampleWidth(width * 0.5f),
      areaNormalize(1 / (width * 3.14159265f)),
      allowMoreBins(moreBins),
      positiveValues(static_cast<size_t>(std::clamp(startBins, 1, kMaxBins)), 0.f),
      negativeValues(static_cast<size_t>(std::clamp(startBins, 1, kMaxBins)), 0.f) {}

// Integral of a raised cosine from a to b, in bins. At width 1 a whole bin gives 1; at width 3 it
// gives a third.
float Histogram::AreaUnderCurve(float a, float b) const {
    return areaNormalize * ((kTwoPi * b + std::sin(kTwoPi * b)) / 2 - (kTwoPi * a + std::sin(kTwoPi * a)) / 2);
}

float Histogram::GetBin(int index) const {
    const auto& list = index >= 0 ? positiveValues : negativeValues;
    // Negative bins are stored mirrored: -1 is at 0, -2 at 1.
    const size_t i = static_cast<size_t>(index >= 0 ? index : -index - 1);
    return i < list.size() ? list[i] : 0.f;
}

void Histogram::AddToBin(int index, float value) {
    auto& list = index >= 0 ? positiveValues : negativeValues;
    // Widened before negating, since the lowest int has no positive counterpart.
    const size_t i = static_cast<size_t>(index >= 0 ? index : -static_cast<int64_t>(index) - 1);
    if (i >= list.size()) {
        // A bin that may not be created drops its value silently.
        if (!allowMoreBins || i >= static_cast<size_t>(kMaxBins)) return;
        size_t capacity = std::max<size_t>(list.size(), 1);
        while (capacity <= i) capacity *= 2;
        // Doubling from 4 bins to reach index 9 gives 16, cut to kMaxBins.
        list.resize(std::min(capacity, static_cast<size_t>(kMaxBins)), 0.f);
    }
    list[i] += value;
    if (list[i] > globalMaxValue) {
        globalMaxValue = list[i];
        globalMaxIndex = index;
    }
}

void Histogram::AddSample(float position) {
    const float p = position * invBinSize;
    const float lo = p - halfSampleWidth;
    const float hi = p + halfSampleWidth;
    // Samples that land outside every possible bin (or are no number) would only be dropped one by one.
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::abs(lo) > kMaxBins + 1 || std::abs(hi) > kMaxBins + 1) return;
    const int i0 = static_cast<int>(std::floor(lo));
    const int i1 = static_cast<int>(std::ceil(hi));
    // The kernel lies within one bin, which takes the full weight.
    if (i1 == i0 + 1) {
        AddToBin(i0, 1);
        return;
    }
    // First bin, whole bins between, last bin: position 2.5 with size 1 and width 3 covers 1 to 4,
    // so bins 1, 2 and 3.
    AddToBin(i0, AreaUnderCurve(lo, static_cast<float>(i0 + 1)));
    for (int j = i0 + 1; j <= i1 - 2; ++j)
        AddToBin(j, AreaUnderCurve(static_cast<float>(j), static_cast<float>(j + 1)));
    AddToBin(i1 - 1, AreaUnderCurve(static_cast<float>(i1 - 1), hi));
}

float Histogram::EstimatedMean() const {
    // Also keeps the division below away from an empty histogram.
    if (globalMaxValue <= 0.01f) return 0;
    float weighted = 0, total = 0;
    for (int k = globalMaxIndex - 6; k <= globalMaxIndex + 5; ++k) {
        const float v = GetBin(k);
        weighted += static_cast<float>(k) * v;
        total += v;
    }
    // Half a bin moves from edge to centre: one sample at 2.5, with size and width 1, fills bin 2
    // and gives 2.5.
    return (weighted / total + 0.5f) * binSize;
}

std::string Histogram::ToString() const {
    std::string out;
    auto append = [&out](float value) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%5d | ", static_cast<int>(value * 100));
        out += cell;
    };
    // Farthest negative bin first, so the cells read from left to right in ascending order.
    for (size_t i = negativeValues.size(); i-- > 0;) append(negativeValues[i]);
    for (float v : positiveValues) append(v);
    if (out.size() >= 3) out.resize(out.size() - 3);
    return out;
}

}  // namespace zelto
