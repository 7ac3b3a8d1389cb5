#pragma once

// Alpha, interactability and touch blocking for an item and everything below it. Groups combine up the
// hierarchy until one that ignores its parents' groups; a disabled group has no effect.

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace ui {

class CanvasGroup final : public engine::Behaviour {
    ENGINE_COMPONENT(CanvasGroup)

public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the groups on the object and above it allow.
    static bool BlocksRaycasts(const engine::GameObject& go);
    static bool Interactable(const engine::GameObject& go);
    static float Alpha(const engine::GameObject& go);
};

}  // namespace ui
