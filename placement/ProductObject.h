#pragma once

// The placement record of one placed product: which catalogue product it is, where its container stands
// (local to the models root), the catalogue record it was placed from and what room design attached to
// it. Its container creates and holds it, the current room's list shares it, and the rooms file stores its
// public fields in this order. Main thread.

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
    glm::quat Rot{0.f, 0.f, 0.f, 0.f};
    glm::vec3 Scale{0.f};
    std::shared_ptr<ProductModel> ProductInformation;
    std::string _ruderoverTag;
    std::string _ruderoverType;
    glm::vec3 _ruderoverPosOffset{0.f};
    int _ruderoverId = 0;
    float _ruderoverRotation = 0;
    glm::vec3 _ruderoverWolrdPos{0.f};
    bool _locked = false;

    // Everything empty or zero; the rooms file reader fills what it finds.
    ProductObject() = default;
    // A live record of a new placement; the pose stays zero until the container or Serialize fills it.
    ProductObject(std::string productID, engine::Transform* transform, ProductObjectContainer* container,
                  std::string ruderoverTag, std::string ruderoverType, float ruderoverRotation, int id);
    // A live record re-created from a saved one: its product id, and its pose applied to `transform` and
    // read back as the engine keeps it. Room-design fields and the lock are not carried over.
    ProductObject(const ProductObject& po, engine::Transform* transform, ProductObjectContainer* container);
    ProductObject(const ProductObject&) = default;
    ProductObject& operator=(const ProductObject&) = default;

    const std::string& productID() const { return _productID; }
    ProductObjectContainer* Container() const;
    engine::Transform* LinkedTransform() const { return _transform.get(); }
    void Link(engine::Transform* transform, ProductObjectContainer* container);
    // Copies the container's local pose into the record and drops the transform link; nothing without one.
    void Serialize();

private:
    engine::Ref<engine::Transform> _transform;
    engine::Ref<ProductObjectContainer> _container;
};

}  // namespace zelto
