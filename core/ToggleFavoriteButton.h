#pragma once

// The command of every heart button: the AR screen's, the product tiles', the product detail view's and
// the focused card's. First form: the favourite toggling arrives with the hub's favourites.

#include "core/IButtonActions.h"

namespace zelto {

class ToggleFavoriteButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {}
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
