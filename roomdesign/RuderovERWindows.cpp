// Windows on the drawn walls: placing one where the screen centre meets a wall, the taps that fix, size
// and finish it, and the openings of the furnishing request measured along the outline.

#include "roomdesign/RuderovER.h"

#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "roomdesign/FurnishObj.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelto {
namespace {

// Without a LanguageController the key itself is returned, so a popup then shows the raw key
// instead of failing.
std::string Tr(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

// Used for the log line in PlaceObjectOnWall. Openings appear as a count, not in full, and
// snprintf cuts the text off once the 256-byte buffer is full, so a long wall type shortens the
// line rather than overrunning the buffer.
std::string WallJson(const Archilogic::Wall& wall) {
    char text[256];
    std::snprintf(text, sizeof text,
                  R"({"type":"%s","x":%.3f,"y":%.3f,"z":%.3f,"l":%.3f,"h":%.3f,"ry":%.3f,"children":%zu})",
                  wall.type.c_str(), wall.x, wall.y, wall.z, wall.l, wall.h, wall.ry, wall.children.size());
    return text;
}

bool NearlyEqual(float a, float b) {
    return std::abs(a - b) <= 1e-6f * std::max(std::abs(a), std::abs(b));
}

// A draggable with an onUpdate handler is one still being moved or sized. The matches are
// collected into a list first, so callers can clear handlers or destroy objects while they walk
// it.
std::vector<Draggable*> Following(engine::Scene& scene) {
    std::vector<Draggable*> out;
    for (auto* drag : scene.FindObjectsOfType<Draggable>(false))
        if (drag->onUpdate) out.push_back(drag);
    return out;
}

}  // namespace

// Casts the screen point onto a wall, instantiates the template there under OpeningsParent, turns
// it to the wall's side that was hit, and ties object, record and wall together through a
// FurnishObj. Returns null, with nothing created, when no wall is hit or OpeningsParent is
// missing.
engine::GameObject* RuderovER::PlaceObjectOnWall(bool isDoor, const engine::GameObject& objectTemplate,
                                                 bool clampToGround, glm::vec2 screenPoint) {
    WallHit hit;
    hit.wall = std::make_shared<Archilogic::Wall>();
    if (!HitWallPoint(screenPoint, hit) || !OpeningsParent) return nullptr;
    // A quaternion whose x is exactly 1 is a half turn about the X axis; a hit object with that
    // local rotation is taken as the back of the wall.
    bool back = hit.object && hit.object->transform().localRotation().x == 1.f;
    Debug::Log()(std::string("Hit back of the wall? ") + (back ? "True" : "False"));

    engine::GameObject& placed = engine::Instantiate(objectTemplate, OpeningsParent.get());
    placed.SetActive(true);
    const Archilogic::Wall& wall = *hit.wall;
    placed.transform().SetPosition(
        {hit.point.x, clampToGround ? static_cast<float>(wall.y) : hit.point.y, hit.point.z});
    // Each half turn applies independently, and two cancel out: a wall at 90 hit from the back on
    // a clockwise outline gives 90 + 180 + 180 = 450, which is 90 again.
    float yaw = static_cast<float>(wall.ry) + (back ? 180.f : 0.f) + (wallsAreClockwise ? 180.f : 0.f);
    placed.transform().SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    // The drag plane goes through the hit point on this wall, so later moves have the wall's
    // surface and its base height to work with.
    if (auto* drag = placed.GetComponent<Draggable>()) {
        drag->planePoint = hit.point;
        drag->planeNormal = hit.planeNormal;
        drag->clampY = static_cast<float>(wall.y);
    }
    auto* marker = placed.GetComponent<FurnishObj>();
    if (!marker) marker = placed.AddComponent<FurnishObj>();
    std::shared_ptr<Archilogic::ArchilogicBase> record;
    if (isDoor) {
        record = std::make_shared<Archilogic::Door>();
    } else {
        record = std::make_shared<Archilogic::Window>();
    }
    // GetWindows does not read these two offsets; it measures the position from the placed
    // object's transform.
    record->x = std::abs(wall.x - hit.point.x);
    record->y = std::abs(wall.y - hit.point.y);
    // The marker and the wall's children share one record. Removal relies on that, finding the
    // child to erase by comparing pointers with marker->obj. A marker that has a parentWall but no
    // obj stands for the wall itself in GetWindows, so an opening must have its obj set.
    marker->obj = record;
    marker->parentWall = hit.wall;
    hit.wall->children.push_back(record);
    Debug::Log()("Furnish object: " + WallJson(wall));
    return &placed;
}

engine::GameObject* RuderovER::PlaceWindow(std::optional<glm::vec2> screenPoint) {
    if (!windowTemplate) return nullptr;
    engine::GameObject* window =
        PlaceObjectOnWall(false, *windowTemplate, false, screenPoint.value_or(centerOfTheScreen()));
    if (window)
        if (auto* marker = window->GetComponent<FurnishObj>(); marker && marker->obj) marker->obj->h = 1;
    return window;
}

engine::GameObject* RuderovER::PlaceDoor() {
    if (!doorTemplate) return nullptr;
    return PlaceObjectOnWall(true, *doorTemplate, true, centerOfTheScreen());
}

// Tries once per frame until the screen centre meets a wall, then lets the new window follow the
// centre and ends. The step is tested after the attempt, so the loop also ends without a window
// once StepNumber goes past 4.
engine::Routine RuderovER::ContinuousWindowPlacement() {
    while (true) {
        if (engine::GameObject* window = PlaceWindow()) {
            if (auto* drag = window->GetComponent<Draggable>()) {
                drag->StartMoveOnBounds([] { return centerOfTheScreen(); }, wallsAreClockwise, nullptr, 0.5f, 0.f);
            }
            co_return;
        }
        if (StepNumber > 4) co_return;
        co_await engine::WaitForEndOfFrame();
    }
}

// The button stays away while one window is being placed and sized; TouchInWindowStep brings it
// back when sizing ends.
void RuderovER::NewWindowButtonClick() {
    Slide(newWindowButton, false);
    StartCoroutine(ContinuousWindowPlacement());
}

// One tap moves a window on by one stage: Moving is fixed with Place and goes on to sizing,
// Scaling is finished and the buttons return. A following object without a RuderovERWindow merely
// stops.
void RuderovER::TouchInWindowStep() {
    for (auto* drag : Following(gameObject().scene())) {
        // Cleared before StartMoveOnBounds below, because clearing it afterwards would remove a
        // handler set up for the sizing stage.
        drag->onUpdate = nullptr;
        auto* window = drag->gameObject().GetComponent<RuderovERWindow>();
        if (!window) continue;
        if (window->PlacingMode == RuderovERWindow::WindowPlacingMode::Moving) {
            Popup(Tr("roomsets_window_scale") + ":EXTIMED", false);
            window->Place();
            // Sizing drags the parent of TopRightCorner, not the corner itself; if either is
            // absent, null is passed.
            engine::GameObject* corner = window->TopRightCorner && window->TopRightCorner->transform().parent()
                                             ? &window->TopRightCorner->transform().parent()->gameObject()
                                             : nullptr;
            drag->StartMoveOnBounds([] { return centerOfTheScreen(); }, wallsAreClockwise, corner, 0.5f, 0.5f);
        } else if (window->PlacingMode == RuderovERWindow::WindowPlacingMode::Scaling) {
            Popup(Tr("roomsets_window_complete") + ":EXTIMED", false);
            window->FinishScaling();
            Slide(newWindowButton, true);
            Slide(nextStepButton, true);
        }
    }
}

// Drops windows the user has not fixed yet. The record is erased from its wall first, since the
// wall's list shares ownership and would otherwise keep it after the object is gone.
void RuderovER::DiscardFollowingWindows() {
    for (auto* drag : Following(gameObject().scene())) {
        auto* marker = drag->gameObject().GetComponent<FurnishObj>();
        if (marker && marker->parentWall) {
            auto& children = marker->parentWall->children;
            auto it = std::find(children.begin(), children.end(), marker->obj);
            if (it != children.end()) children.erase(it);
        }
        DestroyNow(drag->gameObject());
    }
}

// Removes the last child of OpeningsParent, door or window. With no opening left it goes back
// through the steps instead, lowering StepNumber by two and entering the step through NextStep.
void RuderovER::RemoveLastWindow() {
    if (OpeningsParent && OpeningsParent->childCount() > 0) {
        engine::GameObject& newest = OpeningsParent->GetChild(OpeningsParent->childCount() - 1)->gameObject();
        // The window leaves its wall's list too, or the wall would still carry what the user removed.
        if (auto* marker = newest.GetComponent<FurnishObj>(); marker && marker->parentWall) {
            auto& children = marker->parentWall->children;
            auto it = std::find(children.begin(), children.end(), marker->obj);
            if (it != children.end()) children.erase(it);
        }
        DestroyNow(newest);
        return;
    }
    StepNumber -= 2;
    NextStep();
}

// Rebuilds the window list with positions along the unrolled outline: sum holds the l of the walls
// already passed. With walls of 4 and 3, a window 1 along the second one lands at 4 + 1 = 5. The
// order of walls therefore decides the result.
void RuderovER::GetWindows() {
    windows = {};
    double sum = 0;
    std::vector<FurnishObj*> markers = Markers();
    for (const auto& wall : walls) {
        for (auto* marker : markers) {
            if (!marker->obj || marker->parentWall != wall) continue;
            if (!std::dynamic_pointer_cast<Archilogic::Window>(marker->obj)) continue;  // doors are not sent
            FurnishObj* wallMarker = nullptr;
            for (auto* other : markers) {
                if (!other->obj && other->parentWall == wall) {
                    wallMarker = other;
                    break;
                }
            }
            if (!wallMarker) continue;
            engine::Transform& window = marker->transform();
            engine::Transform* former = window.parent();
            // The window is hung under the wall's marker just long enough to read its position
            // along the wall, keeping its world pose. Local x is divided by the marker's scale, so
            // it is multiplied back: 0.25 at scale 4 is 1.
            window.SetParent(&wallMarker->transform(), true);
            float u = window.localPosition().x;
            float scale = wallMarker->transform().localScale().x;
            float yaw = window.localEulerAngles().y;
            // A window turned half round runs the other way from its origin, so its l is taken off
            // to get the near end: origin at 3 with l of 1 starts at 2.
            double shift = NearlyEqual(std::abs(yaw), 180.f) ? marker->obj->l : 0.0;
            window.SetParent(former, true);
            // Read after the former parent is restored, so the height is relative to that parent
            // and not to the wall marker.
            float y = window.localPosition().y;
            opening = Archilogic::Openings("window", sum + u * scale - shift, marker->obj->l, y, marker->obj->h);
            windows.push_back(opening);
        }
        // Added for walls without windows as well, or the openings on later walls would shift
        // towards the start.
        sum += wall->l;
    }
}

}  // namespace zelto
