/*
 * Repeated calls with the same value change nothing: off skips an empty reference, and on adds a
 * root only while none is held and a parent is set.
 */
#include "core/ManipulationToggle.h"

#include "engine/Scene.h"
#include "placement/UniqueObjectRoot.h"

namespace zelto {

void ManipulationToggle::ToggleManipulations(bool enabled) {
    if (!enabled) {
        if (auto* root = _uniqueObjectRoot.get()) root->gameObject().scene().Destroy(*root);
        _uniqueObjectRoot.reset();
    } else if (!_uniqueObjectRoot && _parent) {
        _uniqueObjectRoot = _parent->AddComponent<UniqueObjectRoot>();
    }
}

}  // namespace zelto
