#pragma once

// The bag screen's checkout button: hands over to the checkout through the bag it sits in (on the
// sender's object or one of its parents). Holding it does nothing.

#include "core/IButtonActions.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "shop/ShoppingBag.h"

namespace zelto {

class ProceedToCheckoutButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override {
        if (!sender) return;
        if (auto* bag = sender->gameObject().GetComponentInParent<ShoppingBag>()) {
            bag->GoToCheckout();
            return;
        }
        engine::PlatformLog::Error(
            "Unable to get ShoppingBagComponent from the parent of the sender. Sender should probably be the object "
            "itself");
    }
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
