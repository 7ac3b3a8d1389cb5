#include "visualsearch/VisualSearch.h"

#include "core/Debug.h"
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

}  // namespace zelto
