#pragma once

// The command of a chair tile of the smart-suggestion panel: the tile bears the chair's global product
// id as its object name, and a press suggests that chair around the table.

#include "core/IButtonActions.h"

namespace zelto {

class ProductSuggestionButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
