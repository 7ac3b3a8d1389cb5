#include "placement/ProductObject.h"

#include "placement/ProductObjectContainer.h"

namespace zelto {

ProductObjectContainer* ProductObject::Container() const {
    return container_.get();
}

void ProductObject::Link(engine::Transform* model, ProductObjectContainer* container) {
    model_ = model;
    container_ = container;
}

void ProductObject::Serialize() {
    if (!model_) return;
    Pos = model_->localPosition();
    Rot = model_->localRotation();
    Scale = model_->localScale();
    model_.reset();
}

}  // namespace zelto
