#pragma once

// The command of a product tile's button: a tap opens the product's detail view in the current UI and
// places the product in the older one; a tap on a favourite, get-started or news tile opens its detail
// view; a long press on either hands the tile to the focus card.

#include "core/IButtonActions.h"

namespace zelto {

class LongPressItemButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component* sender, int time) override;
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
