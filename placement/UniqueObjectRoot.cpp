#include "placement/UniqueObjectRoot.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "placement/PixelSelection.h"

namespace zelto {

void UniqueObjectRoot::Start() {
    selection_ = gameObject().scene().FindObjectOfType<PixelSelection>();
    if (selection_) selection_->AddRoot(gameObject());
}

void UniqueObjectRoot::OnDestroy() {
    if (selection_) selection_->RemoveRoot(gameObject());
}

}  // namespace zelto
