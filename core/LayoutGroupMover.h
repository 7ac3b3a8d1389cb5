#pragma once

// Opens a row by moving the spacing of the horizontal layout group on its item from where it stands to
// `end`. Unlike Mover it does not alternate: every move goes to `end`. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace ui {
class HorizontalLayoutGroup;
}

namespace zelto {

class LayoutGroupMover : public engine::Behaviour {
    ENGINE_COMPONENT(LayoutGroupMover)

public:
    float begin = 0, end = 0;
    float speed = 0;
    float seconds = 0;

    void Start() override;

    void MoveOverSeconds();
    // Takes `speed` as the move's duration, as Mover does.
    void MoveOverSpeed();
    void test(bool b);

private:
    engine::Routine MoveOver(float duration);

    engine::Ref<ui::HorizontalLayoutGroup> group_;
    bool _open = true;  // never flipped, so every move goes to `end`
};

}  // namespace zelto
