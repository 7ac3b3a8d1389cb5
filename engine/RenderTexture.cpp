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

float RenderTexture::Depth(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 1.f;
    return depth_[static_cast<size_t>(y) * width() + x];
}

}  // namespace engine
