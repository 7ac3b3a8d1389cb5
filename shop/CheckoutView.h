#pragma once

// The checkout's main view: entering it blurs the live view (blocking its touches) and opens the bag's
// checkout form; leaving it closes the form and the screen's other open panels.

#include "core/State.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engine/GameObject.h"
#include "shop/Checkout.h"
#include "shop/ShoppingBag.h"

namespace zelto {

class CheckoutView : public State {
    ENGINE_COMPONENT(CheckoutView)

public:
    engine::Ref<engine::GameObject> Panel;

    void Enter(State* oldState, const std::string& otherFSMState) override {
        State::Enter(oldState, otherFSMState);
        if (Panel) Panel->SetActive(true);
        if (auto* hub = TilkController::instance) hub->Blur(true, true);
        if (auto* checkout = Form()) checkout->OpenCheckout();
    }
    void Leave(State* newState) override {
        if (auto* checkout = Form()) checkout->CloseCheckout();
        UIController::CloseAllObjects();
        State::Leave(newState);
        if (Panel) Panel->SetActive(false);
    }

private:
    static Checkout* Form() {
        auto* bag = ShoppingBag::instance;
        return bag ? bag->CheckoutComponent.get() : nullptr;
    }
};

}  // namespace zelto
