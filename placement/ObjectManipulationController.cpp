#include "placement/ObjectManipulationController.h"

#include "ar/ScanningController.h"
#include "engine/Application.h"
#include "engine/Scene.h"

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

}  // namespace zelto
