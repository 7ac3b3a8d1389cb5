#pragma once

// The showroom's "LightsToggle" button: each click lights one lamp more, and the click after all are lit
// switches them all off. Scene component; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "placement/showroom/Lamp.h"

#include <vector>

namespace ui {
class Button;
}

namespace zelto {

class LampController : public engine::Behaviour {
    ENGINE_COMPONENT(LampController)

public:
    LampController() = default;
    LampController(const LampController& other) : engine::Behaviour(other), _lamps(other._lamps) {}

    std::vector<engine::Ref<Lamp>> _lamps;

    int CurrentCount() const { return _currentCount; }

    void Start() override;
    void Click();

private:
    engine::Ref<ui::Button> _button;
    int _currentCount = 0;
    engine::Connection clicked_;
};

}  // namespace zelto
