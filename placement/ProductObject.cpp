/*
 * Holds a product's saved pose beside links to its live transform and container. While linked, the
 * transform is the source of the pose; Serialize copies it into the plain fields and lets go of
 * the transform. Link attaches a record to live objects again without touching the stored pose.
 */
#include "placement/ProductObject.h"

#include "placement/ProductObjectContainer.h"

namespace zelto {

ProductObject::ProductObject(std::string productID, engine::Transform* transform, ProductObjectContainer* container,
                             std::string ruderoverTag, std::string ruderoverType, float ruderoverRotation, int id)
    : _productID(std::move(productID)),
      _ruderoverTag(std::move(ruderoverTag)),
      _ruderoverType(std::move(ruderoverType)),
      _ruderoverId(id),
      _ruderoverRotation(ruderoverRotation),
      _transform(transform),
      _container(container) {}

ProductObject::ProductObject(const ProductObject& po, engine::Transform* transform, ProductObjectContainer* container)
    : _productID(po._productID), _transform(transform), _container(container) {
    // Without a transform only the product id is taken over; the pose stays at its zero defaults.
    if (!transform) return;
    transform->SetLocalPosition(po.Pos);
    transform->SetLocalRotation(po.Rot);
    transform->SetLocalScale(po.Scale);
    Pos = transform->localPosition();
    Rot = transform->localRotation();
    Scale = transform->localScale();
}

ProductObjectContainer* ProductObject::Container() const {
    return _container.get();
}

void ProductObject::Link(engine::Transform* transform, ProductObjectContainer* container) {
    _transform = transform;
    _container = container;
}

void ProductObject::Serialize() {
    if (!_transform) return;
    Pos = _transform->localPosition();
    Rot = _transform->localRotation();
    Scale = _transform->localScale();
    // With the link gone a second call returns early, so the stored pose stays frozen until Link
    // supplies a transform.
    _transform.reset();
}

}  // namespace zelto
