#pragma once

// The shopping-bag main view: entering it shows the bag screen and reloads the order into it; leaving
// hides the screen. First form of the bag screen's view; its animations come with the bag screen.

#include "core/State.h"
#include "core/TilkController.h"
#include "engine/GameObject.h"
#include "shop/ShoppingBag.h"

namespace zelto {

class ShoppingBagView : public State {
    ENGINE_COMPONENT(ShoppingBagView)

public:
    engine::Ref<engine::GameObject> Panel;

    void Enter(State* oldState, const std::string& otherFSMState) override {
        State::Enter(oldState, otherFSMState);
        if (Panel) Panel->SetActive(true);
        auto* hub = TilkController::instance;
        auto* bag = hub && hub->ShoppingBag ? hub->ShoppingBag->GetComponent<ShoppingBag>() : nullptr;
        if (bag) bag->OpenShoppingBag();
    }
    void Leave(State* newState) override {
        State::Leave(newState);
        if (Panel) Panel->SetActive(false);
    }
};

}  // namespace zelto
