/*
 * Turns the frame's touches into pointer events, keeping one Pointer per finger in pointers_ from
 * the touch's beginning to its end. Update hands each touch to ProcessTouch, which casts for the
 * topmost object and passes it to Press, then ExitAndEnter and Drag, or to Release. Press picks
 * the objects that own the press and the drag, and the later steps send to those, wherever the
 * finger has gone since. ExitAndEnter keeps the list of objects the finger is over.
 */
#include "ui/EventSystem.h"

#include "engine/Scene.h"
#include "engine/Time.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

#include <algorithm>

namespace ui {

void EventSystem::Awake() {
    current = this;
}

void EventSystem::OnDestroy() {
    // A system that woke later may have taken over as current, and must stay so.
    if (current == this) current = nullptr;
    pointers_.clear();
}

std::vector<engine::GameObject*> EventSystem::RaycastAll(glm::vec2 screenPoint) const {
    auto& scene = gameObject().scene();
    struct Hit {
        engine::GameObject* go;
        int sortingOrder;
    };
    std::vector<Hit> hits;
    // Graphic::RaycastStateOf keeps its answer per transform during a pass, so graphics with
    // shared parents do not walk them again.
    HitTestPass pass;
    // Only active and enabled graphics are hit, and the order of the hits is settled below, so the
    // order of the list does not matter.
    for (Graphic* graphic : Graphic::EnabledIn(scene)) {
        if (!graphic->Raycast(screenPoint)) continue;
        auto* go = &graphic->gameObject();
        if (std::any_of(hits.begin(), hits.end(), [&](const Hit& h) { return h.go == go; })) continue;
        // A graphic that passed Raycast has a canvas at or above it, so canvas() is not null here.
        hits.push_back({go, graphic->canvas()->rootCanvas()->sortingOrder});
    }
    // Drawn later is on top: a higher sorting order first, then later in the hierarchy (compared from the
    // hits' own places: a finger held down casts every frame).
    std::sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : scene.HierarchyBefore(*b.go, *a.go);
    });
    std::vector<engine::GameObject*> out;
    for (auto& h : hits) out.push_back(h.go);
    return out;
}

engine::GameObject* EventSystem::RaycastTopmost(glm::vec2 screenPoint) const {
    auto all = RaycastAll(screenPoint);
    return all.empty() ? nullptr : all.front();
}

void EventSystem::Update() {
    // With several systems alive, only the last one to wake handles touches, so no event is sent
    // twice.
    if (current != this) return;
    for (const auto& touch : engine::Input::touches()) ProcessTouch(touch);
}

void EventSystem::ProcessTouch(const engine::Touch& touch) {
    bool pressed = touch.phase == engine::TouchPhase::Began;
    bool released = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    if (!pressed && !pointers_.count(touch.fingerId)) return;  // a finger that went down before this system
    if (pressed) pointers_[touch.fingerId] = Pointer{};
    Pointer& p = pointers_[touch.fingerId];
    p.data.pointerId = touch.fingerId;
    p.data.position = touch.position;
    p.data.delta = touch.deltaPosition;
    engine::GameObject* over = RaycastTopmost(touch.position);
    p.data.pointerCurrentRaycast = over;

    if (pressed) Press(p, over);
    if (released) {
        // Release works on the map's own entry, so the erase has to follow it. The return skips
        // Drag: movement arriving with the release moves nothing.
        Release(p, over);
        pointers_.erase(touch.fingerId);
        return;
    }
    ExitAndEnter(p, over);
    Drag(p);
}

void EventSystem::Press(Pointer& p, engine::GameObject* over) {
    auto& d = p.data;
    d.eligibleForClick = true;
    d.delta = glm::vec2(0.f);
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    ExitAndEnter(p, over);

    engine::GameObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&](auto& h) { h.OnPointerDown(d); });
    // An object that handles clicks but not presses still has to be remembered, or Release would
    // find nothing to click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    d.clickCount = 1;
    d.clickTime = engine::Time::unscaledTime();
    d.pointerPress = pressed;
    d.rawPointerPress = over;
    // The drag may belong to an object farther up than the press: a button in a scrolling list
    // keeps the press while the list waits for the drag.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (d.pointerDrag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(d.pointerDrag.get(),
                                                                [&](auto& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Release(Pointer& p, engine::GameObject* over) {
    auto& d = p.data;
    ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(), [&](auto& h) { h.OnPointerUp(d); });
    engine::GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the same handler under the finger at both ends. Going down on a button's label
    // and up on its icon counts, as both lead up to the button.
    if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, [&](auto& h) { h.OnPointerClick(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    // An end is sent only for a drag that began; a finger that stayed within the threshold gets
    // none.
    if (d.pointerDrag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag.get(), [&](auto& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.pointerDrag = nullptr;
    // A lifted finger hovers over nothing.
    ExitAndEnter(p, nullptr);
}

void EventSystem::Drag(Pointer& p) {
    auto& d = p.data;
    if (!d.pointerDrag) return;
    if (!d.dragging) {
        float moved = glm::length(d.pressPosition - d.position);
        // With a threshold of 10, a move of 6 across and 8 up is exactly 10 and starts the drag. A
        // handler that clears useDragThreshold during Press gets its drag at once, without
        // movement.
        if (d.useDragThreshold && moved < static_cast<float>(pixelDragThreshold)) return;
        ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag.get(), [&](auto& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // A drag taken by another object ends the press on the pressed one.
    if (d.pointerPress && d.pointerPress != d.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(), [&](auto& h) { h.OnPointerUp(d); });
        // The release can then no longer click. When the pressed object is itself the one dragged,
        // this block is skipped and a click stays possible.
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // The handlers called above may have removed the drag object, so it is looked at again. Once
    // dragging, OnDrag comes with every update of the touch, moved or not.
    if (d.pointerDrag) ExecuteEvents::Execute<IDragHandler>(d.pointerDrag.get(), [&](auto& h) { h.OnDrag(d); });
}

void EventSystem::ExitAndEnter(Pointer& p, engine::GameObject* newEnter) {
    auto& d = p.data;
    std::erase_if(p.hovered, [](auto& r) { return !r; });
    // With nothing under the finger now, or no entered object left to walk up from, the hovered
    // list alone tells who is still owed an exit.
    if (!newEnter || !d.pointerEnter) {
        auto hovered = std::move(p.hovered);
        p.hovered.clear();
        for (auto& go : hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(go.get(), [&](auto& h) { h.OnPointerExit(d); });
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (d.pointerEnter.get() == newEnter) return;

    // Exits and enters stop at the nearest object that both lie under.
    engine::Transform* common = nullptr;
    // From one item of a panel to another, the panel is the common object: the old item exits, the
    // new one enters, and the panel hears nothing. Without a common object both walks run to the
    // top.
    if (d.pointerEnter)
        for (engine::Transform* a = &d.pointerEnter->transform(); a && !common; a = a->parent())
            if (newEnter->transform().IsChildOf(*a)) common = a;

    if (d.pointerEnter) {
        for (engine::Transform* t = &d.pointerEnter->transform(); t && t != common; t = t->parent()) {
            engine::GameObject* go = &t->gameObject();
            ExecuteEvents::Execute<IPointerExitHandler>(go, [&](auto& h) { h.OnPointerExit(d); });
            std::erase_if(p.hovered, [&](auto& r) { return r.get() == go; });
        }
    }
    // Set between the two walks, so exit handlers still see the old object and enter handlers the
    // new one.
    d.pointerEnter = newEnter;
    for (engine::Transform* t = &newEnter->transform(); t && t != common; t = t->parent()) {
        engine::GameObject* go = &t->gameObject();
        ExecuteEvents::Execute<IPointerEnterHandler>(go, [&](auto& h) { h.OnPointerEnter(d); });
        p.hovered.emplace_back(go);
    }
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    // Casts afresh instead of reading pointers_, so the answer does not depend on whether Update
    // has already run this frame.
    if (pointerId == -1) return engine::Input::mousePresent() && RaycastTopmost(engine::Input::mousePosition());
    for (const auto& touch : engine::Input::touches())
        if (touch.fingerId == pointerId) return RaycastTopmost(touch.position) != nullptr;
    return false;
}

}  // namespace ui
