#pragma once

// The command of a suggested product's button. First form: the suggestions come with room design.

#include "core/IButtonActions.h"

namespace zelto {

class ProductSuggestionButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {}
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
