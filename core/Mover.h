#pragma once

// Slides its UI item between two anchored positions, alternating at every call: to `end`, back to
// `begin`, and so on. The scene wires buttons to the two move operations. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <glm/glm.hpp>

namespace ui {
class RectTransform;
}

namespace zelto {

class Mover : public engine::Behaviour {
    ENGINE_COMPONENT(Mover)

public:
    glm::vec2 begin{0.f}, end{0.f};
    float speed = 0;
    float seconds = 0;

    bool Open() const { return _open; }
    void Begin(glm::vec2 value) { begin = value; }
    void End(glm::vec2 value) { end = value; }

    void Start() override;

    // Each call starts a further move; one under way is not stopped.
    void MoveOverSeconds();
    // Takes `speed` as the move's duration, as the scene was set up to expect.
    void MoveOverSpeed();
    void test(bool b);

private:
    engine::Routine MoveOver(float duration);

    engine::Ref<ui::RectTransform> rect_;
    bool _open = true;
};

}  // namespace zelto
