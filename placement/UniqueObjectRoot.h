#pragma once

// Makes its object, with everything below it, pickable: it registers with the scene's picking when it
// starts and leaves it when destroyed. Without a picking component in the scene it registers nowhere.

#include "engine/Component.h"
#include "engine/Object.h"

namespace zelto {

class PixelSelection;

class UniqueObjectRoot : public engine::Behaviour {
    ENGINE_COMPONENT(UniqueObjectRoot)

public:
    // Picking keeps the list of renderers below the root instead of walking it every time.
    bool CacheRelevantChildren = false;

    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<PixelSelection> selection_;
};

}  // namespace zelto
