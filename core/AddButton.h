#pragma once

// The command of the AR screen's "+" button. A tap opens the catalogue where the last product was chosen;
// holding it drives the hidden walk-in showroom and the rising haptic pulses: cancel flag cleared (1 s),
// opening and light pulses (2 s), still holding (5 s), medium (10 s), heavy (20 s). Lifting the finger
// after any stage cancels the showroom.

#include "core/IButtonActions.h"
#include "engine/Event.h"

namespace zelto {

class AddButton : public IButtonActions {
public:
    static inline engine::Event<void()> OnClick;
    // Each stage of a hold (its second: 1, 2, 5, 10, 20) and the lift after a hold, as they happen.
    static inline engine::Event<void(int)> OnHoldStage;
    static inline engine::Event<void()> OnHoldReleased;

    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component* sender, int time) override;
    void ExecuteUpAfterHold(engine::Component* sender) override;
    // The showroom's model is built: the haptic pulses end.
    void Done();
};

}  // namespace zelto
