#pragma once

// The shopping-bag main view: entering it dims the live view and opens the bag (which reloads the
// order); leaving it hides the edit panel's dimming at once, slides the edit panel and the bag panel out
// and closes the screen's other open panels.

#include "core/AnimationAndSound.h"
#include "core/State.h"
#include "core/TilkController.h"
#include "core/UIController.h"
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
        if (hub) hub->Blur(true, true);
        if (auto* bag = Bag()) bag->OpenShoppingBag();
    }
    void Leave(State* newState) override {
        if (auto* bag = Bag()) {
            bag->DisableEditPanelBlur();
            bag->AnimateEditPanel(false);
            if (bag->BagPanelAas) bag->BagPanelAas->AnimateOut();
        }
        UIController::CloseAllObjects();
        State::Leave(newState);
        if (Panel) Panel->SetActive(false);
    }

private:
    static ShoppingBag* Bag() {
        auto* hub = TilkController::instance;
        return hub && hub->ShoppingBag ? hub->ShoppingBag->GetComponent<ShoppingBag>() : nullptr;
    }
};

}  // namespace zelto
