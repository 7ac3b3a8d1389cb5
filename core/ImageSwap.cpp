/*
 * Collects the enabled images once in Awake; afterwards the button's target graphic is the only
 * record of which of the first two shows.
 */
#include "core/ImageSwap.h"

#include "engine/GameObject.h"
#include "ui/Button.h"

namespace zelto {
namespace {

ui::Graphic* TargetGraphic(const engine::Component& c) {
    auto* button = c.GetComponent<ui::Button>();
    return button ? button->targetGraphic.get() : nullptr;
}

}  // namespace

void ImageSwap::Awake() {
    for (auto* image : GetComponentsInChildren<ui::Image>())
        if (image->enabled()) images_.emplace_back(image);
    if (images_.size() < 2 || !images_[0] || !images_[1]) return;
    // If the target is neither of the two images, both are hidden.
    ui::Graphic* target = TargetGraphic(*this);
    for (int i = 0; i < 2; ++i)
        if (images_[i].get() != target) images_[i]->SetEnabled(false);
}

void ImageSwap::Swap() {
    if (images_.size() < 2 || !images_[0] || !images_[1]) return;
    auto* button = GetComponent<ui::Button>();
    ui::Graphic* target = button ? button->targetGraphic.get() : nullptr;
    // A target that is not the first image counts as the second, so Swap then shows the first.
    ui::Image* shown = images_[0].get() == target ? images_[0].get() : images_[1].get();
    ui::Image* other = shown == images_[0].get() ? images_[1].get() : images_[0].get();
    shown->SetEnabled(false);
    other->SetEnabled(true);
    // Without this the next Swap would pick the same image again.
    if (button) button->targetGraphic = other;
}

}  // namespace zelto
