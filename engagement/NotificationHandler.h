#pragma once

// The push-notification opt-in's trigger. First form: it counts the add button's taps; showing the opt-in
// comes with the push notifications.

#include "engine/Component.h"

namespace zelto {

class NotificationHandler : public engine::Behaviour {
    ENGINE_COMPONENT(NotificationHandler)

public:
    static inline NotificationHandler* instance = nullptr;

    int PlusButtonCount = 0;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void PlusButtonClicked();
};

}  // namespace zelto
