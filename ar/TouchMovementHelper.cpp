/*
 * Update compares the reported touches with touchMap: known fingers move their record, new ones go
 * through TouchStart, which gives them a role, and missing ones through TouchEnd, which frees the
 * role and pools the record. The queries find a record by its role's finger id, so they answer as
 * of the last Update. The mouse takes the same path, with its record kept outside the map.
 */
#include "ar/TouchMovementHelper.h"

#include "ar/MoveController.h"
#include "engine/Input.h"

#include <algorithm>

namespace zelto {
namespace {

bool Contains(const engine::Ref<ui::RectTransform>& region, glm::vec2 position) {
    return region && region->ContainsScreenPoint(position);
}

}  // namespace

void TouchMovementHelper::Update() {
    if (engine::Input::mousePresent()) SimulateTouchWithMouse();

    // All known fingers are first assumed lifted, and each reported touch strikes itself off. With
    // 0 and 1 known and 1 and 2 reported, 0 is left over and ends, while 2 is added.
    lostTouchKeys.clear();
    for (auto& [id, record] : touchMap) lostTouchKeys.push_back(id);

    for (const engine::Touch& touch : engine::Input::touches()) {
        auto it = touchMap.find(touch.fingerId);
        if (it != touchMap.end()) {
            if (it->second) it->second->Update(touch.position);
        } else {
            // Stored even when null; otherwise the finger would look new on the next Update and
            // could claim a region by sliding into it.
            touchMap[touch.fingerId] = TouchStart(touch.fingerId, touch.position);
        }
        std::erase(lostTouchKeys, touch.fingerId);
    }

    // The list holds copies of the ids, so erasing from the map doesn't disturb this loop.
    for (int id : lostTouchKeys) {
        auto it = touchMap.find(id);
        if (it == touchMap.end()) continue;
        if (it->second) TouchEnd(std::move(it->second));
        touchMap.erase(it);
    }
}

std::unique_ptr<TouchMovementHelper::TouchInfo> TouchMovementHelper::TouchStart(int fingerId, glm::vec2 position) {
    const MoveController& c = moveController;
    // Each role has one finger at a time, and the order decides where regions overlap:
    // translation, rotation, then scene. A second finger on a taken stick falls through and can
    // still become the scene finger if that region covers the spot.
    if (translationFingerId == UNKNOWN_ID && Contains(c.TranslationStickRegion, position)) {
        translationFingerId = fingerId;
        return ObtainTouch(fingerId, position, c.TranslationStickRegion);
    }
    if (rotationFingerId == UNKNOWN_ID && Contains(c.RotationStickRegion, position)) {
        rotationFingerId = fingerId;
        return ObtainTouch(fingerId, position, c.RotationStickRegion);
    }
    if (selectionFingerId == UNKNOWN_ID && Contains(c.SceneTouchRegion, position)) {
        selectionFingerId = fingerId;
        return ObtainTouch(fingerId, position, c.SceneTouchRegion);
    }
    return nullptr;
}

std::unique_ptr<TouchMovementHelper::TouchInfo> TouchMovementHelper::ObtainTouch(
    int fingerId, glm::vec2 position, engine::Ref<ui::RectTransform> origin) {
    std::unique_ptr<TouchInfo> record;
    if (!inactiveTouchPool.empty()) {
        record = std::move(inactiveTouchPool.back());
        inactiveTouchPool.pop_back();
    } else {
        record = std::make_unique<TouchInfo>();
    }
    // A pooled record still holds its last touch, so Reset has to overwrite all its fields before
    // it is handed out.
    record->Reset(fingerId, position, std::move(origin));
    return record;
}

void TouchMovementHelper::TouchEnd(std::unique_ptr<TouchInfo> touch) {
    if (!touch) return;
    const int id = touch->fingerId;
    // TouchStart gives a finger one role at most, so the first match is the only one.
    if (translationFingerId == id)
        translationFingerId = UNKNOWN_ID;
    else if (rotationFingerId == id)
        rotationFingerId = UNKNOWN_ID;
    else if (selectionFingerId == id)
        selectionFingerId = UNKNOWN_ID;
    ReturnTouch(std::move(touch));
}

void TouchMovementHelper::ReturnTouch(std::unique_ptr<TouchInfo> touch) {
    inactiveTouchPool.push_back(std::move(touch));
}

void TouchMovementHelper::SimulateTouchWithMouse() {
    if (mouseSimulatedTouch) {
        if (engine::Input::GetMouseButton(0))
            mouseSimulatedTouch->Update(engine::Input::mousePosition());
        else
            TouchEnd(std::move(mouseSimulatedTouch));  // leaves no record
        return;
    }
    if (engine::Input::GetMouseButton(0))
        mouseSimulatedTouch = TouchStart(MOUSESIMULATED_ID, engine::Input::mousePosition());
}

const TouchMovementHelper::TouchInfo* TouchMovementHelper::Record(int fingerId) const {
    if (fingerId == UNKNOWN_ID) return nullptr;
    // The mouse's record is not in touchMap, so its id has to be caught before the lookup.
    if (fingerId == MOUSESIMULATED_ID) return mouseSimulatedTouch.get();
    auto it = touchMap.find(fingerId);
    return it == touchMap.end() ? nullptr : it->second.get();
}

glm::vec2 TouchMovementHelper::NormalizeRectTransformPoint(const TouchInfo* touch) {
    if (!touch || !touch->origin) return glm::vec2(0.f);
    const ui::RectTransform& region = *touch->origin;
    const ui::Rect r = region.rect();
    // An empty region would divide by zero below; it counts as centred.
    if (r.width <= 0 || r.height <= 0) return glm::vec2(0.f);
    // Screen space is the canvas's world space, so the region's own point is its inverse transform.
    const glm::vec3 local = region.InverseTransformPoint(glm::vec3(touch->currentPosition, 0.f));
    // The local point is measured from the pivot, so adding the pivot gives 0 to 1 across the
    // region. With width 200, pivot 0.5 and local x 50, that is 0.75, and 0.5 after the last step.
    // Nothing is clamped: a finger dragged outside its region goes beyond 1 or -1.
    const glm::vec2 normalised = glm::vec2(local.x / r.width, local.y / r.height) + region.pivot();
    return normalised * 2.f - glm::vec2(1.f);
}

glm::vec2 TouchMovementHelper::CurrentTranslation() const {
    return NormalizeRectTransformPoint(Record(translationFingerId));
}

glm::vec2 TouchMovementHelper::CurrentRotation() const {
    return NormalizeRectTransformPoint(Record(rotationFingerId));
}

bool TouchMovementHelper::SceneSelectPosition(glm::vec2& position) const {
    const TouchInfo* record = Record(selectionFingerId);
    if (selectionFingerId == UNKNOWN_ID || !record) {
        position = glm::vec2(0.f);
        return false;
    }
    position = record->currentPosition;
    return true;
}

}  // namespace zelto
