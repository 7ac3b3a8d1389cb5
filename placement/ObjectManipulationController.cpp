/*
 * Turns touches into selecting, dragging and turning a product. ValidRay handles the press: the
 * picked root leads OnSelected to its container, which ToggleManupulation makes the held _object.
 * LateUpdate then asks _detector which gesture is running and moves or turns the held product once
 * it is off the ground, and KillValidRay handles the release. _pressed holds the time of a press
 * that hit a product, with 0 for none, and separates quick taps from long presses. While a glide
 * to a new floor height runs, _targetAnim keeps gestures out.
 */
#include "placement/ObjectManipulationController.h"

#include "ar/ScanningController.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/PressManager.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/Easing.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "placement/FloatView.h"
#include "placement/PixelSelection.h"
#include "placement/ProductObjectContainer.h"
#include "placement/UniqueObjectRoot.h"
#include "roomdesign/RoomMappingView.h"
#include "roomdesign/RuderovER.h"
#include "roomdesign/RuderovERViews.h"
#include "roomdesign/SmartSuggestionsController.h"

#include <cmath>

namespace zelto {
namespace {

FiniteStateMachine* MainMachine() {
    auto* hub = TilkController::instance;
    return hub ? hub->FSM.get() : nullptr;
}

// The picker sits on the AR camera; the result is null when the hub, the camera or the component
// is missing, and callers check for that.
PixelSelection* Picking() {
    auto* hub = TilkController::instance;
    engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
    return camera ? camera->GetComponent<PixelSelection>() : nullptr;
}

// Without a scanning controller the caller's own height stands in for the floor.
float FloorHeight(float fallback) {
    return ScanningController::instance ? ScanningController::instance->GetLowestY() : fallback;
}

}  // namespace

void ObjectManipulationController::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void ObjectManipulationController::OnDestroy() {
    // A rejected second instance must not clear the pointer to the one in use when it is
    // destroyed.
    if (instance == this) instance = nullptr;
}

std::function<void()> ObjectManipulationController::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ObjectManipulationController> table{
        {"ValidRay", &ObjectManipulationController::ValidRay},
        {"KillValidRay", &ObjectManipulationController::KillValidRay},
        {"BeginDrag", &ObjectManipulationController::BeginDrag},
        {"EndDrag", &ObjectManipulationController::EndDrag},
        {"Dragging", &ObjectManipulationController::Dragging},
        {"Deselect", &ObjectManipulationController::Deselect},
        {"ReposePosition", &ObjectManipulationController::ReposePosition},
        {"OnCompletePlane", &ObjectManipulationController::OnCompletePlane}};
    return table.Bind(this, name);
}

// The first touch goes before the mouse. Without either the result is (-1, -1), which
// FindPointOnARKITPlane reads as the centre of the screen.
glm::vec2 ObjectManipulationController::PointerPosition() {
    if (engine::Input::touchCount() > 0) return engine::Input::GetTouch(0).position;
    if (engine::Input::mousePresent()) return engine::Input::mousePosition();
    return {-1, -1};
}

// Leaves the ray as it was and returns false when there is no camera.
bool ObjectManipulationController::RayThroughTouch(engine::Ray& ray) {
    auto* hub = TilkController::instance;
    engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
    if (!camera) return false;
    ray = camera->ScreenPointToRay(PointerPosition());
    return true;
}

// ---- Press and release ----

void ObjectManipulationController::ValidRay() {
    auto* scan = ScanningController::instance;
    if (!scan || !scan->IsReady) return;
    auto* press = PressManager::instance;
    // A refused press ends here, before OnPointerDown, so listeners hear only of accepted ones.
    if (press && !press->CanClick()) return;
    OnPointerDown.Raise();
    engine::Ray ray;
    RayThroughTouch(ray);
    engine::Ref<ObjectManipulationController> self(this);
    if (auto* picking = Picking())
        picking->FindCurrentSelection([self](UniqueObjectRoot* root) {
            // Only a press on a product is timed; one on empty space leaves _pressed alone and so
            // starts no long press.
            if (self && root) self->_pressed = engine::Time::time();
        });
    auto* hub = TilkController::instance;
    // Two fingers take hold of the active product without picking, so it can be turned even when
    // neither finger is on it.
    if (engine::Input::touchCount() == 2) {
        if (ProductObjectContainer* active = hub ? hub->ActiveProductObjectContainer() : nullptr)
            ToggleManupulation(&active->transform());
    } else if (RuderovER::instance && RuderovER::instance->autofurnishModeActive) {
        RuderovER::instance->OnScreenTouch(ray);
    } else {
        // Cleared before picking: OnSelected sets it to 1 on a hit, so a remaining 0 tells
        // Deselect that nothing was taken hold of.
        _previousManipulation = 0;
        OnObjectRootClick(false);
    }
    if (press) press->PointerExit();
    if (hub && hub->SmartSuggestionsController && hub->SmartSuggestionsController->UseHoover())
        hub->SmartSuggestionsController->DisableCTA(false);
}

void ObjectManipulationController::KillValidRay() {
    OnPointerUp.Raise();
    // Lets go of the held object only; the hub's active product stays, and the checks below depend
    // on it.
    ToggleManupulation(nullptr);
    const double dt = engine::Time::time() - _pressed;
    auto* hub = TilkController::instance;
    FiniteStateMachine* fsm = MainMachine();
    // A long press has already acted and set _pressed to 0, so its release falls through both
    // branches and only clears isLongPress.
    if (hub && hub->ActiveProductObjectContainer() && !isLongPress) {
        auto* floatView = fsm ? dynamic_cast<FloatView*>(fsm->getCurrentState()) : nullptr;
        // While the whole room is re-oriented, only the check button sets it down.
        if (floatView && floatView->OldState() && floatView->OldState()->gameObject().name() == "OrientationView")
            return;
        bool floating = floatView || (fsm && fsm->IsCurrentState("LongPressView"));
        // Only a recorded press can be a quick one: without one, dt says nothing.
        if (floating && _pressed != 0 && dt < kQuickRelease) fsm->SwitchState<LiveView>();
        _pressed = 0;
    } else if (dt < kQuickRelease && _pressed != 0) {
        // With no active product, a quick tap picks once more on release.
        _pressed = 0;
        OnObjectRootClick(false);
    }
    isLongPress = false;
}

void ObjectManipulationController::Deselect() {
    // 1 stands for a grab or drag and 2 for a turn; after either, the active product is kept.
    if (_previousManipulation != 0) return;
    ToggleManupulation(nullptr);
    if (auto* hub = TilkController::instance) {
        hub->SetActiveProductObjectContainer(nullptr);
        hub->ResetActiveProduct();
    }
}

// ---- Selection ----

void ObjectManipulationController::OnObjectRootClick(bool) {
    FiniteStateMachine* fsm = MainMachine();
    // Products cannot be picked while the room is being mapped.
    if (fsm && fsm->IsCurrentState<RoomMappingView>()) return;
    auto* picking = Picking();
    if (!picking) return;
    engine::Ref<ObjectManipulationController> self(this);
    picking->FindCurrentSelection([self](UniqueObjectRoot* root) {
        if (self) self->OnSelected(root);
    });
}

void ObjectManipulationController::OnSelected(UniqueObjectRoot* root) {
    engine::Ray ray;
    if (!root || !RayThroughTouch(ray)) return;
    // The pickable roots are the children of a product's "model", whose parent is the container; a root
    // that lost those parents names no product.
    engine::Transform* model = root->transform().parent();
    engine::Transform* container = model ? model->parent() : nullptr;
    if (!container) return;
    // Picking has told which product was touched; this ray tells where, and one hit is enough for
    // that.
    std::vector<engine::RaycastHit> hits(1);
    if (engine::Physics::RaycastNonAlloc(ray, hits) == 0) return;
    // Comes before the offset is taken, because this call sets _object.
    ToggleManupulation(container);
    if (SoundManager::instance) SoundManager::instance->PlaySound(SoundManager::SoundType::SelectedProduct, 1, 1, 0);
    _detector->SetCollisionPlanePosition(hits[0].point);
    // Keeps the touched spot under the finger: a product at x = 2.0 touched at x = 1.7 gets an
    // offset of 0.3, which Drag adds back, so its origin does not jump to the finger.
    if (_object) _offset = _object->position() - hits[0].point;
    _previousManipulation = 1;
    if (PressManager::instance) PressManager::instance->HoldClickBackground();
}

// Null releases the hold. Otherwise the child becomes the held object, after a different active
// product has been set down; a product that was not active yet also brings up "FloatView" and is
// lifted.
void ObjectManipulationController::ToggleManupulation(engine::Transform* child) {
    if (!child) {
        _object.reset();
        _active = false;
        _detector->SetActiveObject(nullptr);
        return;
    }
    auto* hub = TilkController::instance;
    auto* container = child->gameObject().GetComponent<ProductObjectContainer>();
    auto* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
    bool groundedOther = false;
    // The other product has to be handled before the new one is lifted, while the hub still names
    // it as active.
    if (active && active != container) {
        bool sameName = container && active->gameObject().name() == container->gameObject().name();
        hub->ToggleOnGround(true, false, false, sameName);
        groundedOther = true;
    }
    _object = child;
    _active = true;
    _detector->SetActiveObject(child);
    if (!hub) return;
    // Re-opening a room keeps its own view while the group handle is taken hold of.
    bool keepView = hub->FSM && hub->FSM->IsCurrentState("RoomRelocalizeManualCont");
    // Taking hold of the product that is already active changes neither the view nor its height.
    if (!groundedOther && (container == active || keepView)) return;
    if (hub->FSM) hub->FSM->SwitchState("FloatView");
    hub->ToggleOnGround(false, false, !groundedOther, true);
}

// ---- Every frame ----

void ObjectManipulationController::LateUpdate() {
    if (!dragging && _pressed != 0 && engine::Time::time() - _pressed > kLongPress) {
        // Cleared so that one press counts as a long press only once, and so that its release is
        // not taken for a tap.
        _pressed = 0;
        isLongPress = true;
        Debug::Log()("Long-press");
        FiniteStateMachine* fsm = MainMachine();
        // Over the furnished layout a long press on one of its products opens room design's menu.
        if (fsm && LongPressView::OpensOnLongPress() && LongPressView::FurnishedProductAt(PointerPosition()))
            fsm->SwitchState("LongPressView");
        else if (!fsm || !fsm->IsCurrentState<FloatView>())
            OnObjectRootClick(false);
    }
    // Runs before the early returns below, so the circle keeps following the active product during
    // a glide or when nothing is held.
    PositionSelectionCircle();
    if (_targetAnim) {
        // If the object is let go in mid-glide, the flag is dropped here, so that the next product
        // held can be moved.
        if (!_object) _targetAnim = false;
        return;
    }
    if (!_active || !_object) return;
    // Read before the detector runs, so that Turn adds its angle to the rotation the product had
    // until then.
    const glm::quat remembered = _object->localRotation();
    const int gesture = _detector->Calculate();
    auto* container = _object->gameObject().GetComponent<ProductObjectContainer>();
    // Only a lifted product moves.
    if (!container || container->OnGround()) return;
    if (gesture == 1 && Draggable) Drag();
    if (gesture == 2) Turn(remembered);
}

void ObjectManipulationController::Drag() {
    auto* container = _object->gameObject().GetComponent<ProductObjectContainer>();
    glm::vec2 pointer = PointerPosition();
    if (engine::Transform* hit = FindPointOnARKITPlane(MaxDistance, pointer.x, pointer.y)) {
        // Only a floor at a new height starts the glide; in other cases the product keeps
        // following the finger below.
        if (CheckNewHeightAnimation(*hit) == CHECKARTYPEGROUND::GROUND) {
            StartHeightGlide(*hit);
            return;
        }
    }
    const glm::vec3 world = _detector->WorldPosition();
    // The finger steers x and z only; the height comes from the last plane, so dragging never
    // lifts or sinks the product.
    glm::vec3 position{world.x + _offset.x, container->LocationOnPreviousPlane().y, world.z + _offset.z};
    _object->SetPosition(position);
    auto* hub = TilkController::instance;
    engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
    // The distance is counted from the point at height 0 below the camera. With a MaxDistance of 4
    // and a distance of 5, the vector from there is scaled by 0.8, which brings the product back
    // to 4. A MaxDistance of 0 means no limit.
    if (MaxDistance > 0 && camera) {
        glm::vec3 c = camera->transform().position();
        c.y = 0;
        float distance = glm::length(position - c);
        if (distance > MaxDistance) _object->SetPosition(c + (position - c) * (MaxDistance / distance));
    }
    _previousManipulation = 1;
}

void ObjectManipulationController::Turn(const glm::quat& remembered) {
    const float delta = _detector->TurnAngleDelta();
    // A NaN or infinite angle must not get through: the next turn builds on this rotation, so it
    // would stay spoilt.
    if (delta != 0 && std::isfinite(delta) && Rotatable) {
        auto* container = _object->gameObject().GetComponent<ProductObjectContainer>();
        // Room design's products are turned the other way for the same finger motion.
        bool fromRoomDesign = container->ProductObject() && !container->ProductObject()->_ruderoverTag.empty();
        float sense = fromRoomDesign ? 1.f : -1.f;
        // Multiplied on the right, the turn goes about the product's own y axis; a delta of 10
        // turns a catalogue product by -10 degrees and a room design product by +10.
        _object->SetLocalRotation(remembered * glm::angleAxis(glm::radians(sense * delta), glm::vec3(0, 1, 0)));
    }
    _previousManipulation = 2;
}

void ObjectManipulationController::PositionSelectionCircle() {
    auto* hub = TilkController::instance;
    ProductObjectContainer* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
    if (!SelectionCircle) return;
    if (!active) {
        SelectionCircle->SetActive(false);
        return;
    }
    SelectionCircle->SetActive(true);
    const engine::Transform& t = active->transform();
    float ground = GroundPlane ? GroundPlane->transform().position().y : 0.f;
    // Uses the ground plane's height and not the product's, so the circle stays on the floor under
    // a floating product.
    SelectionCircle->transform().SetLocalPosition({t.localPosition().x, ground, t.localPosition().z});
    // The yaw follows the product at a fixed offset: a product at 200 degrees gives 65.
    SelectionCircle->transform().SetLocalEulerAngles({90, t.localEulerAngles().y - 135, 180});
}

// ---- Floor height ----

CHECKARTYPEGROUND ObjectManipulationController::CheckNewHeightAnimation(engine::Transform& hitTransform) {
    const float height = hitTransform.position().y;
    // Small differences are ignored and _lastHeightPlane is left alone, so slow drift adds up
    // until it passes the threshold.
    if (std::abs(height - _lastHeightPlane) <= kNewPlaneHeight) return CHECKARTYPEGROUND::NONE;
    // Stored whatever the verdict, so the same height is not judged again on the next frame.
    _lastHeightPlane = height;
    return std::abs(height - FloorHeight(height)) < kNearFloor ? CHECKARTYPEGROUND::GROUND : CHECKARTYPEGROUND::NONE;
}

void ObjectManipulationController::StartHeightGlide(engine::Transform& hit) {
    _targetAnim = true;
    // Drag takes its height from here once the glide is over; without this the product would jump
    // back to the old plane.
    if (auto* container = _object->gameObject().GetComponent<ProductObjectContainer>())
        container->SetLocationOnPreviousPlane(hit.position());
    // Ends a glide still running, or two tweens would write the height in turn.
    engine::Tweens::Kill(gameObject());
    engine::Ref<ObjectManipulationController> self(this);
    engine::Tweens::Float(
        [self](float f) {
            if (self) self->UpdatePlane(f);
        },
        _object->position().y, hit.position().y, kGlideSeconds)
        .SetEase(engine::Ease::InOutExpo)
        .OnComplete([self] {
            if (self) self->OnCompletePlane();
        })
        .SetTarget(gameObject());
}

void ObjectManipulationController::UpdatePlane(float f) {
    // Ticks that arrive after the object was let go, or after the flag was cleared, move nothing.
    if (!_targetAnim || !_object) return;
    glm::vec3 p = _object->position();
    _object->SetPosition({p.x, f, p.z});
}

// ---- Floor points ----

engine::Transform* ObjectManipulationController::FindPointOnARKITPlane(
    float, float screenXPostion, float screenYPosition, bool useAllParams,
    std::vector<Travlox::HitFilterType> filterTypes) {
    if (!Travlox::Instance) return nullptr;
    glm::vec2 point{screenXPostion, screenYPosition};
    // A coordinate of -1 or less means there is no pointer, so the centre of the screen is tested.
    if (screenXPostion <= -1 || screenYPosition <= -1)
        point = {engine::Screen::width * 0.5f, engine::Screen::height * 0.5f};
    // The bounded plane is tried first, the infinite one only if that misses; useAllParams
    // replaces the caller's own filters.
    if (useAllParams || filterTypes.empty())
        filterTypes = {Travlox::HitFilterType::BoundPlane, Travlox::HitFilterType::InfinitePlane};
    // One helper object is reused for all hits, so the returned transform is valid only until the
    // next call moves it; read it before then.
    if (!m_HitTransform) m_HitTransform = &gameObject().scene().CreateGameObject("obj");
    engine::Transform& obj = m_HitTransform->transform();
    for (auto filter : filterTypes) {
        if (!Travlox::Instance->HitTest(point, obj, filter)) continue;
        glm::vec3 p = obj.position();
        // Only x and z come from the hit; the height is that of the lowest scanned floor.
        p.y = FloorHeight(p.y);
        obj.SetPosition(p);
        return &obj;
    }
    return nullptr;
}

glm::vec3 ObjectManipulationController::FindPointOnPlane(float maxDistance) const {
    auto* hub = TilkController::instance;
    engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
    if (!camera) return glm::vec3(0.f);
    engine::Ray ray{camera->transform().position(), camera->transform().forward()};
    engine::Plane plane = hub->GetGroundPlane();
    glm::vec3 point;
    float enter = 0;
    // When the view ray misses the ground, as when looking up, the point maxDistance ahead is
    // dropped along the plane's normal; if that misses too, the point is used as it is.
    if (plane.Raycast(ray, enter)) {
        point = ray.GetPoint(enter);
    } else {
        glm::vec3 q = ray.GetPoint(maxDistance);
        engine::Ray down{q, -plane.normal};
        point = plane.Raycast(down, enter) ? down.GetPoint(enter) : q;
    }
    glm::vec3 v = ray.origin - point;
    // Only the horizontal distance counts, and the pull towards the camera leaves the height
    // alone: with a maxDistance of 4, a point 6 away moves 2 closer.
    v.y = 0;
    float length = glm::length(v);
    if (length > maxDistance && length > 0) point += v / length * (length - maxDistance);
    return point;
}

void ObjectManipulationController::ReposePosition() {
    // Puts the held object on the ground where the camera looks; with nothing held it does
    // nothing.
    if (_object) _object->SetPosition(FindPointOnPlane(MaxDistance));
}

}  // namespace zelto
