#pragma once

// The receipt's main view: entering it shows the receipt filled from the bag and the checkout; leaving
// it hides the receipt.

#include "core/State.h"
#include "shop/Receipt.h"

namespace zelto {

class ReceiptView : public State {
    ENGINE_COMPONENT(ReceiptView)

public:
    engine::Ref<Receipt> receipt;

    void Enter(State* oldState, const std::string& otherFSMState) override {
        State::Enter(oldState, otherFSMState);
        if (!receipt) return;
        receipt->gameObject().SetActive(true);
        receipt->FillWithShoppingBag();
    }
    void Leave(State* newState) override {
        State::Leave(newState);
        if (receipt) receipt->gameObject().SetActive(false);
    }
};

}  // namespace zelto
