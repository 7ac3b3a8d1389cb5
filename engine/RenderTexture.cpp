/*
 * Keeps a colour texture and a depth buffer of the same size in step: both run row by row from the
 * top, so one index finds a pixel in either. Rectangles count y up from the bottom and are flipped
 * and clipped to the target before anything is written.
 */
#include "engine/RenderTexture.h"

#include "engine/StaticResets.h"

#include <algorithm>

namespace engine {
namespace {

[[maybe_unused]] const bool kStaticsReset = StaticResets::Add([] { RenderTexture::active = nullptr; });

}  // namespace

RenderTexture::RenderTexture(int width, int height) : color_(width, height) {
    depth_.assign(static_cast<size_t>(color_.width()) * color_.height(), 1.f);
}

void RenderTexture::Clear(Color32 color) {
    color_.Fill(color);
    std::fill(depth_.begin(), depth_.end(), 1.f);
}

namespace {

// The rows [top, bottom] and columns [left, right] of `rect` within the target, top row first; false when
// nothing of it lies inside.
bool RowsAndColumns(const RenderTexture& target, const PixelRect& rect, int& top, int& bottom, int& left, int& right) {
    left = std::max(rect.x, 0);
    right = std::min(rect.x + rect.width, target.width()) - 1;
    // The rect's upper edge gives the first row: with target height 100, y 10 and rect height 20,
    // rows 70 to 89 are covered. Both ends are inclusive, so an empty rect ends before it starts
    // and fails the test below.
    top = std::max(target.height() - (rect.y + rect.height), 0);
    bottom = std::min(target.height() - 1 - rect.y, target.height() - 1);
    return left <= right && top <= bottom;
}

}  // namespace

void RenderTexture::Clear(Color32 color, const PixelRect& rect) {
    int top, bottom, left, right;
    if (!RowsAndColumns(*this, rect, top, bottom, left, right)) return;
    uint8_t* pixels = color_.pixels().data();
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            uint8_t* p = pixels + (static_cast<size_t>(row) * width() + col) * 4;
            p[0] = color.r, p[1] = color.g, p[2] = color.b, p[3] = color.a;
        }
    }
    // Depth returns to far, or what was erased would still hide later draws.
    ClearDepth(rect);
}

void RenderTexture::ClearDepth(const PixelRect& rect) {
    int top, bottom, left, right;
    if (!RowsAndColumns(*this, rect, top, bottom, left, right)) return;
    for (int row = top; row <= bottom; ++row) {
        auto begin = depth_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(row) * width() + left);
        std::fill(begin, begin + (right - left + 1), 1.f);
    }
}

float RenderTexture::Depth(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 1.f;
    return depth_[static_cast<size_t>(y) * width() + x];
}

}  // namespace engine
