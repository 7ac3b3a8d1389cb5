#pragma once

// The component of one placed product: its placement record, catalogue product and model. First form:
// the state the hub and the room read and write; loading, floating and grounding come with placement.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "placement/ProductObject.h"

#include <functional>
#include <memory>

namespace zelto {

class ProductModel;

class ProductObjectContainer : public engine::Behaviour {
    ENGINE_COMPONENT(ProductObjectContainer)

public:
    bool SpawnedFromVS = false;
    engine::Ref<engine::GameObject> Model;
    glm::vec3 LocationOnPreviousPlane{0.f};
    engine::Ref<engine::Transform> LastParent;
    std::function<void()> OnGroundedDelegate;

    const std::shared_ptr<ProductModel>& Product() const { return product_; }
    void SetProduct(std::shared_ptr<ProductModel> product) { product_ = std::move(product); }
    zelto::ProductObject& ProductObject() { return record_; }
    bool OnGround() const { return onGround_; }
    void SetOnGround(bool onGround) { onGround_ = onGround; }

private:
    std::shared_ptr<ProductModel> product_;
    zelto::ProductObject record_;
    bool onGround_ = false;
};

}  // namespace zelto
