/*
 * Passes a click on to the current NotificationHandler, does nothing when there is none, and
 * leaves long press and release after a hold without effect.
 */
#pragma once

// The allow button of the push-notification prompt.

#include "core/IButtonActions.h"
#include "engagement/NotificationHandler.h"

namespace zelto {

class NotificationsAllowButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {
        if (NotificationHandler::instance) NotificationHandler::instance->AskForNativePermissions();
    }
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
