#include "placement/ObjectManipulationController.h"

#include "ar/ScanningController.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "placement/ProductObjectContainer.h"

namespace zelto {

engine::Transform* ObjectManipulationController::FindPointOnARKITPlane(
    float, float screenXPostion, float screenYPosition, bool useAllParams,
    std::vector<Travlox::HitFilterType> filterTypes) {
    if (!Travlox::Instance) return nullptr;
    glm::vec2 point{screenXPostion, screenYPosition};
    if (screenXPostion <= -1 || screenYPosition <= -1)
        point = {engine::Screen::width / 2.f, engine::Screen::height / 2.f};
    if (useAllParams || filterTypes.empty())
        filterTypes = {Travlox::HitFilterType::BoundPlane, Travlox::HitFilterType::InfinitePlane};
    if (!helper_) helper_ = &gameObject().scene().CreateGameObject("obj");
    engine::Transform& obj = helper_->transform();
    for (auto filter : filterTypes) {
        if (!Travlox::Instance->HitTest(point, obj, filter)) continue;
        glm::vec3 p = obj.position();
        p.y = ScanningController::instance ? ScanningController::instance->GetLowestY() : p.y;
        obj.SetPosition(p);
        return &obj;
    }
    return nullptr;
}

void ObjectManipulationController::SetDetectorObject(engine::Transform* object) {
    detectorObject_ = object;
    auto* hub = TilkController::instance;
    if (!object || !hub) return;
    auto* container = object->gameObject().GetComponent<ProductObjectContainer>();
    hub->SetActiveProductObjectContainer(container);
    if (container) hub->SetProductInfoTray(container->ProductObject()->_productID);
}

void ObjectManipulationController::ToggleManupulation(engine::Transform* child) {
    if (!child) {
        _object.reset();
        _active = false;
        SetDetectorObject(nullptr);
        return;
    }
    auto* hub = TilkController::instance;
    auto* container = child->gameObject().GetComponent<ProductObjectContainer>();
    auto* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
    bool groundedOther = false;
    if (active && active != container) {
        bool sameName = container && active->gameObject().name() == container->gameObject().name();
        hub->ToggleOnGround(true, false, false, sameName);
        groundedOther = true;
    }
    _object = child;
    _active = true;
    SetDetectorObject(child);
    if (!hub) return;
    // Re-opening a room keeps its own view while the group handle is taken hold of.
    bool keepView = hub->FSM && hub->FSM->IsCurrentState("RoomRelocalizeManualCont");
    if (!groundedOther && (container == active || keepView)) return;
    if (hub->FSM) hub->FSM->SwitchState("FloatView");
    hub->ToggleOnGround(false, false, !groundedOther, true);
}

}  // namespace zelto
