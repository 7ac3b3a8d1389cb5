#include "placement/PixelSelection.h"

#include <algorithm>

namespace zelto {

void PixelSelection::Copy(engine::GameObject& destination) const {
    auto* copy = destination.AddComponent<PixelSelection>();
    copy->selectionLayer = selectionLayer;
    copy->selectionShader = selectionShader;
    copy->bufferScale = bufferScale;
    copy->filterSize = filterSize;
    copy->samplingScreenPosition = samplingScreenPosition;
}

void PixelSelection::AddRoot(engine::GameObject& root) {
    std::erase_if(roots_, [](auto& r) { return !r; });
    if (std::none_of(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &root; }))
        roots_.emplace_back(&root);
}

void PixelSelection::RemoveRoot(engine::GameObject& root) {
    std::erase_if(roots_, [&](auto& r) { return !r || r.get() == &root; });
}

}  // namespace zelto
