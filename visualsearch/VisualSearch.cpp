#include "visualsearch/VisualSearch.h"

#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engine/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"

namespace zelto {

void VisualSearch::Awake() {
    if (Instance && Instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    Instance = this;
}

void VisualSearch::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void VisualSearch::ToggleEcommerce(bool enable) {
    if (!_basketButton) return;
    for (auto* image : _basketButton->GetComponentsInChildren<ui::Image>(true)) image->SetEnabled(enable);
}

void VisualSearch::OpenProductView(const std::string& productId, engine::Component*, bool, bool) {
    auto& api = WebAPI::Instance().api;
    auto product = api ? api->GetItem(productId) : nullptr;
    if (!product) return;
    CurrentlyPreviewedProduct = std::move(product);
    if (TilkController::instance && TilkController::instance->FSM)
        TilkController::instance->FSM->SwitchState("VSProductView");
}

void VisualSearch::TestVS(std::shared_ptr<engine::Texture2D>) {
    if (TilkController::instance && TilkController::instance->FSM)
        TilkController::instance->FSM->SwitchState("VSProductsView");
}

void VisualSearch::ToggleConfirmBlur(bool active, bool enabled) {
    if (!_confirmBlur) return;
    if (active) _confirmBlur->gameObject().SetActive(true);
    _confirmBlur->blocksRaycasts = enabled;
    engine::Ref<ui::CanvasGroup> blur = _confirmBlur;
    engine::Tweens::Kill(_confirmBlur->gameObject());
    engine::Tweens::Float(
        [blur](float a) {
            if (blur) blur->alpha = a;
        },
        _confirmBlur->alpha, active ? 1.f : 0.f, 0.5)
        .SetTarget(_confirmBlur->gameObject());
}

}  // namespace zelto
