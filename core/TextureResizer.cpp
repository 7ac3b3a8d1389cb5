/*
 * Compares the canvas width with the last one seen on each update and resizes this item when it
 * differs.
 */
#include "core/TextureResizer.h"

#include "core/Debug.h"
#include "ui/RectTransform.h"

#include <algorithm>

namespace zelto {

void TextureResizer::Update() {
    if (!_c) return;
    auto* canvasRect = dynamic_cast<ui::RectTransform*>(&_c->transform());
    auto* item = dynamic_cast<ui::RectTransform*>(&transform());
    if (!canvasRect || !item) return;
    const ui::Rect r = canvasRect->rect();
    // The initial -1 matches no real width, so the first update already sizes the item: 1080 by
    // 1920 gives a side of 1920.
    if (r.width == _width) return;
    _width = r.width;
    _height = r.height;
    Debug::Log()("w: " + MessageText(_width));
    Debug::Log()("h: " + MessageText(_height));
    const float side = std::max(_width, _height);
    item->SetSizeDelta({side, side});
}

}  // namespace zelto
