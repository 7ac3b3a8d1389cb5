#pragma once

// The command of every heart button: the AR screen's, the product tiles', the product detail view's and
// the focused card's. The button's sender tells whose heart it is; the toggle itself is the hub's.

#include "core/IButtonActions.h"

namespace zelto {

class ToggleFavoriteButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
