#pragma once

// First form of the visual-search result list: the main machine can switch to it by name.

#include "core/State.h"
#include "core/TilkController.h"

namespace zelto {

class VSProductsView : public State {
    ENGINE_COMPONENT(VSProductsView)

public:
    // Opens the full result list.
    static void DiscoverAll() {
        if (TilkController::instance && TilkController::instance->FSM)
            TilkController::instance->FSM->SwitchState("VSProductsView");
    }
};

}  // namespace zelto
