#include "placement/ObjectAnimationController.h"

#include "engine/Time.h"

#include <algorithm>

namespace zelto {

void ObjectAnimationController::Toggle() {
    const bool aShown = TriggerA && TriggerA->activeInHierarchy();
    const bool bShown = TriggerB && TriggerB->activeInHierarchy();
    if (!aShown && !bShown) return;
    direction = aShown ? 1 : -1;
    if (TriggerA) TriggerA->SetActive(!aShown);
    if (TriggerB) TriggerB->SetActive(aShown);
}

void ObjectAnimationController::Update() {
    if (direction == 0) return;
    const float step = duration > 0 ? static_cast<float>(engine::Time::deltaTime()) / duration : 1.f;
    progress = std::clamp(progress + static_cast<float>(direction) * step, 0.f, 1.f);
    if (progress == 0 || progress == 1) direction = 0;
}

}  // namespace zelto
