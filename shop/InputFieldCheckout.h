#pragma once

// A text field of the checkout form: the toolkit's input field with whether the user has submitted it,
// its text at the last change and, for an address field, its suggestion dropdown and the suggestions it
// shows. Main thread.

#include "engine/GameObject.h"
#include "shop/AddressPredictions.h"
#include "ui/Dropdown.h"
#include "ui/InputField.h"

#include <memory>
#include <string>

namespace zelto {

class InputFieldCheckout : public ui::InputField {
    ENGINE_COMPONENT(InputFieldCheckout)

public:
    bool Submitted = false;
    std::string LastValue;
    engine::Ref<ui::Dropdown> Predictions;
    std::shared_ptr<AutoCompletePredictions> shownPredictions;

    void Start() override { Init(); }
    // Clears Submitted and, without a dropdown set, takes the one on the child named "Predictions".
    void Init() {
        Submitted = false;
        if (Predictions) return;
        if (auto* child = transform().Find("Predictions"))
            Predictions = child->gameObject().GetComponent<ui::Dropdown>();
    }
};

}  // namespace zelto
