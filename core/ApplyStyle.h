#pragma once

// Hands a screen item to the layout registry under its object's name when enabled, so the registry
// places it by its anchor preset. Main thread only.

#include "core/UIItem.h"
#include "engine/Component.h"

#include <memory>

namespace zelto {

class ApplyStyle : public engine::Behaviour {
    ENGINE_COMPONENT(ApplyStyle)

public:
    std::shared_ptr<UIItem> uiItem;
    bool applyButtonStyle = false;

    void OnEnable() override;
};

}  // namespace zelto
