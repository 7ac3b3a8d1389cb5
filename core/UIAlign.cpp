/*
 * Applies cut-out corrections to single elements as they start; the switch is read from the layout
 * controller at that moment, so the controller must be set by then.
 */
#include "core/UIAlign.h"

#include "core/SetCanvasBounds.h"
#include "core/UIController.h"
#include "engine/GameObject.h"
#include "ui/LayoutGroup.h"

namespace zelto {
namespace {

bool IphoneX() {
    return UIController::instance && UIController::instance->IsIphoneX;
}

}  // namespace

void UIAlign::Start() {
    if (IphoneX() && outterRect && SetCanvasBounds::instance)
        SetCanvasBounds::instance->ApplySafeAreaToTransform(outterRect.get(), FactorScale.x, FactorScale.y);
}

// The amounts are added to the present values, so a second run would add them again: width 100
// with extraSizeX 20 becomes 120, then 140.
void UIAlignExtraPadding::Start() {
    if (!IphoneX()) return;
    if (auto* rt = dynamic_cast<ui::RectTransform*>(&transform())) {
        rt->SetAnchoredPosition(rt->anchoredPosition() + glm::vec2(extraPaddingX, 0));
        rt->SetSizeDelta(rt->sizeDelta() + glm::vec2(extraSizeX, 0));
    }
    if (auto* element = GetComponent<ui::LayoutElement>()) {
        element->preferredWidth += extraPrefferedSizeX.x;
        element->preferredHeight += extraPrefferedSizeX.y;
    }
}

}  // namespace zelto
