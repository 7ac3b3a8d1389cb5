/*
 * Keeps the picking component's roots in step with this object's lifetime; ReAdd relies on the
 * lookup made in Start and does nothing before it.
 */
#include "placement/UniqueObjectRoot.h"

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "placement/PixelSelection.h"

namespace zelto {

void UniqueObjectRoot::Start() {
    pixelSelection_ = gameObject().scene().FindObjectOfType<PixelSelection>();
    if (!pixelSelection_) return;
    pixelSelection_->AddRoot(*this);
    registered_ = true;
}

void UniqueObjectRoot::OnDestroy() {
    if (registered_ && pixelSelection_) pixelSelection_->RemoveRoot(*this);
    registered_ = false;
}

void UniqueObjectRoot::ReAdd() {
    if (!pixelSelection_) return;
    // Removing first keeps the root from being listed twice.
    pixelSelection_->RemoveRoot(*this);
    pixelSelection_->AddRoot(*this);
    registered_ = true;
}

}  // namespace zelto
