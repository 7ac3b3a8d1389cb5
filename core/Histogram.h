#pragma once

// A kernel histogram of samples (a development aid for estimating a distribution's peak): each sample
// spreads a smooth kernel over the bins it covers. Bins 0, 1, 2 ... and -1, -2 ... are kept in two lists
// that can grow by doubling when allowed, but never beyond kMaxBins a side, so one wild sample cannot
// take all memory. Not thread-safe.

#include <string>
#include <vector>

namespace zelto {

class Histogram {
public:
    static constexpr int kMaxBins = 1 << 16;

    float binSize = 1, invBinSize = 1, sampleWidth = 1, halfSampleWidth = 0.5f, areaNormalize = 0;
    bool allowMoreBins = false;
    std::vector<float> positiveValues;  // bins 0, 1, 2 ...
    std::vector<float> negativeValues;  // bins -1, -2 ...
    int globalMaxIndex = 0;
    float globalMaxValue = 0;

    Histogram(float binSize, int startBins, float sampleWidth, bool allowMoreBins);

    float AreaUnderCurve(float a, float b) const;
    void AddSample(float position);
    // 0 beyond the lists.
    float GetBin(int index) const;
    float EstimatedMean() const;
    std::string ToString() const;

private:
    void AddToBin(int index, float value);
};

}  // namespace zelto
