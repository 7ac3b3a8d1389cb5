#pragma once

// The command of a product or favourite tile's button: a tap opens the product's detail view in the
// current UI and places the product in the older one; a long press shows the tile's enlarged card.

#include "core/IButtonActions.h"

namespace zelto {

class LongPressItemButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component* sender, int seconds) override;
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
