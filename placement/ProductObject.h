#pragma once

// The placement record of one placed product, as saved in the rooms file: its ids, its pose under the
// tracking root and the room-design fields. Public fields are written in this order.

#include "engine/Object.h"
#include "engine/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>

namespace zelto {

class ProductModel;
class ProductObjectContainer;

class ProductObject {
public:
    std::string _productID;
    std::string _globalProductID;
    glm::vec3 Pos{0.f};
    glm::quat Rot{1.f, 0.f, 0.f, 0.f};
    glm::vec3 Scale{1.f};
    std::shared_ptr<ProductModel> ProductInformation;
    std::string _ruderoverTag;
    std::string _ruderoverType;
    glm::vec3 _ruderoverPosOffset{0.f};
    int _ruderoverId = 0;
    float _ruderoverRotation = 0;
    glm::vec3 _ruderoverWolrdPos{0.f};
    bool _locked = false;

    const std::string& productID() const { return _productID; }
    ProductObjectContainer* Container() const;
    void Link(engine::Transform* model, ProductObjectContainer* container);
    // Copies the placed model's local pose into the record and drops the link; nothing without one.
    void Serialize();

private:
    engine::Ref<engine::Transform> model_;
    engine::Ref<ProductObjectContainer> container_;
};

}  // namespace zelto
