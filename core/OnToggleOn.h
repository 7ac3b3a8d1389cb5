#pragma once

// Toggle events for scene wiring, read from the toggle on the same object every frame: OnToggleOn
// raises its event (with true) only when the toggle turns on, OnToggleOn2 raises its own on every
// change. Main thread only.

#include "engine/Component.h"
#include "engine/Event.h"

namespace zelto {

class OnToggleOn : public engine::Behaviour {
    ENGINE_COMPONENT(OnToggleOn)

public:
    using OnValueChanged = engine::Event<void(bool)>;

    OnValueChanged onValueChanged;
    bool on = false;

    void Start() override;
    void Update() override;
    void Ping(bool) {}
};

class OnToggleOn2 : public engine::Behaviour {
    ENGINE_COMPONENT(OnToggleOn2)

public:
    using OnValueChanged = engine::Event<void()>;

    OnValueChanged onValueChanged;
    bool on = false;

    void Start() override;
    void Update() override;
    void Ping() {}
};

}  // namespace zelto
