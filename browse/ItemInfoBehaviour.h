#pragma once

// The product information tray of the active placed product. First form: the tray's animation; filling it
// comes with the catalogue screens.

#include "engine/Component.h"
#include "engine/Object.h"

#include <string>

namespace zelto {

class AnimationAndSound;

class ItemInfoBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ItemInfoBehaviour)

public:
    static inline ItemInfoBehaviour* instance = nullptr;

    engine::Ref<AnimationAndSound> _anim;  // scene setting

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    // Refills the tray from the active placed product; nothing for "-1" or without one.
    void FillInInformation(const std::string& id) { (void)id; }
};

}  // namespace zelto
