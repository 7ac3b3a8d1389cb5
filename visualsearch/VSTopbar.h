#pragma once

// The detail page's top bar: one set of objects for the scrollable form, another for the card form.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <vector>

namespace zelto {

class VSTopbar : public engine::Behaviour {
    ENGINE_COMPONENT(VSTopbar)

public:
    std::vector<engine::Ref<engine::GameObject>> _scrollerObjects;
    std::vector<engine::Ref<engine::GameObject>> _nonScrollerObjects;

    void ToggleObjects(bool scrollable) {
        for (auto& go : _scrollerObjects)
            if (go) go->SetActive(scrollable);
        for (auto& go : _nonScrollerObjects)
            if (go) go->SetActive(!scrollable);
    }
};

}  // namespace zelto
