#pragma once

// The main view in which the active product, or a re-oriented room group, floats for moving and turning.
// First form: its enter event and the floating-state buttons it hides when left; the manipulation comes
// with placement.

#include "core/State.h"
#include "engine/Event.h"

#include <glm/glm.hpp>

#include <optional>

namespace zelto {

class FloatView : public State {
    ENGINE_COMPONENT(FloatView)

public:
    // Raised with the view when it is entered.
    static inline engine::Event<void(FloatView*)> OnEnter;
    // Where the re-orient group goes when the view starts re-orienting.
    std::optional<glm::vec3> OrientPOCPosition;

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

private:
    // The close button's removal of the active product: added on entering, once, however often the view
    // is entered.
    engine::Connection closeClick_;
};

}  // namespace zelto
