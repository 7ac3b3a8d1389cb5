#pragma once

// The one way screen points reach widgets. Each frame the event system reads the engine's touches, finds
// the topmost widget under each finger (a raycast over the canvases' graphics) and sends pointer events as
// the toolkit does for a finger: enter and down at the touch, exit and enter as the finger moves over
// other items, a drag once it has moved farther than the drag threshold from where it went down, and at
// the release up, a click when it ends on the item it went down on, and exit. Each event goes to the first
// object, from the one hit upward, with an active component that handles it. Scene singleton; main thread.

#include "engine/FrameProfiler.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Guarded.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "ui/PointerEventData.h"

#include <exception>
#include <map>
#include <string>
#include <vector>

namespace ui {

namespace ExecuteEvents {

// Calls `call` on every active handler of type H on the object; true when there was one.
template <class H, class F>
bool Execute(engine::GameObject* go, F&& call) {
    if (!go) return false;
    std::vector<std::pair<H*, const engine::Behaviour*>> handlers;
    for (auto& c : go->components()) {
        auto* h = dynamic_cast<H*>(c.get());
        if (!h) continue;
        const engine::Behaviour* behaviour = nullptr;
        if (c->IsBehaviour()) {
            behaviour = static_cast<const engine::Behaviour*>(c.get());
            if (!behaviour->isActiveAndEnabled()) continue;
        }
        handlers.emplace_back(h, behaviour);
    }
    engine::Ref<engine::GameObject> alive(go);
    for (const auto& handler : handlers) {
        if (!alive) break;
        H* h = handler.first;
        engine::NestedCallTiming timing(handler.second);
        // A failing handler is reported and stops only its own call, as for any component callback.
        engine::GuardedCall("Pointer event handler", go, [&] { call(*h); });
    }
    return !handlers.empty();
}

// The first object from `go` upward with an active handler of type H.
template <class H>
engine::GameObject* GetEventHandler(engine::GameObject* go) {
    for (engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject().components())
            if (dynamic_cast<H*>(c.get()) &&
                (!c->IsBehaviour() || static_cast<engine::Behaviour&>(*c).isActiveAndEnabled()))
                return &t->gameObject();
    }
    return nullptr;
}

template <class H, class F>
engine::GameObject* ExecuteHierarchy(engine::GameObject* go, F&& call) {
    engine::GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, call);
    return target;
}

}  // namespace ExecuteEvents

class EventSystem : public engine::Behaviour {
    ENGINE_COMPONENT(EventSystem)

public:
    static inline EventSystem* current = nullptr;

    // Pixels a finger must move before a drag begins.
    int pixelDragThreshold = 10;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Objects of the raycastable graphics under a screen point, topmost first.
    std::vector<engine::GameObject*> RaycastAll(glm::vec2 screenPoint) const;
    engine::GameObject* RaycastTopmost(glm::vec2 screenPoint) const;
    // Whether the pointer lies over an item that catches touches: the finger of that id while it touches
    // the screen, or the mouse for -1 when one is present.
    bool IsPointerOverGameObject(int pointerId = -1) const;

private:
    struct Pointer {
        PointerEventData data;
        std::vector<engine::Ref<engine::GameObject>> hovered;
    };

    void ProcessTouch(const engine::Touch& touch);
    void Press(Pointer& p, engine::GameObject* over);
    void Release(Pointer& p, engine::GameObject* over);
    void Drag(Pointer& p);
    void ExitAndEnter(Pointer& p, engine::GameObject* newEnter);

    std::map<int, Pointer> pointers_;
};

}  // namespace ui
