#pragma once

// Sits on the group handle, the object that carries several placed products while they move as one: a
// re-opened room's containers go under its root `UOR`, and their shadow planes and selection circles are
// registered here so placement keeps them at the handle's height while it floats. Both lists empty when
// the handle is disabled. Main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <vector>

namespace zelto {

class OrientPOC : public engine::Behaviour {
    ENGINE_COMPONENT(OrientPOC)

public:
    // Scene settings.
    engine::Ref<engine::Transform> UOR;
    engine::Ref<engine::GameObject> root;

    const std::vector<engine::Ref<engine::GameObject>>& Shadows() const { return _shadows; }
    const std::vector<engine::Ref<engine::GameObject>>& SelectionCircles() const { return _selectionCircles; }
    void AddShadow(engine::GameObject* go) { _shadows.emplace_back(go); }
    void AddSelectionCircle(engine::GameObject* go) { _selectionCircles.emplace_back(go); }

    void OnDisable() override {
        _shadows.clear();
        _selectionCircles.clear();
    }

private:
    std::vector<engine::Ref<engine::GameObject>> _shadows;
    std::vector<engine::Ref<engine::GameObject>> _selectionCircles;
};

}  // namespace zelto
