#pragma once

// The product information tray of the active placed product: name (with the link icon when the product
// has a shop address), type and price, and its shop link. Scene singleton. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

#include <string>

namespace zelto {

class AnimationAndSound;

class ItemInfoBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ItemInfoBehaviour)

public:
    static inline ItemInfoBehaviour* instance = nullptr;

    // Scene settings.
    engine::Ref<AnimationAndSound> _anim;
    engine::Ref<ui::Text> _prodName;
    engine::Ref<ui::Text> _prodFact;
    engine::Ref<ui::Text> _prodPrice;

    void Awake() override;
    void OnDestroy() override;

    // Refills the tray from the active placed product; nothing for "-1" or without one.
    void FillInInformation(const std::string& id);
    // The tray's shop link: the product's shop page in the system browser, with its tracking.
    void OpenShop();
};

}  // namespace zelto
