#pragma once

// The command of a button of the push-notification opt-in. First form: the opt-in comes with the push
// notifications.

#include "core/IButtonActions.h"

namespace zelto {

class NotificationsLaterButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {}
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
