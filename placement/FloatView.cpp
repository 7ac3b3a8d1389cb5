#include "placement/FloatView.h"

#include "ar/RoomController.h"
#include "core/CloseButton.h"
#include "core/TilkController.h"
#include "engine/GameObject.h"

namespace zelto {

void FloatView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    closeClick_ = CloseButton::OnClick.Subscribe([] {
        if (RoomController::instance) RoomController::instance->DeleteProductFromCurrentRoom();
    });
    OnEnter(this);
}

void FloatView::Leave(State* newState) {
    if (auto* hub = TilkController::instance) {
        // The smart-suggestion panel takes the floating buttons away even while a product is active.
        if (newState && newState->gameObject().name() == "SSView")
            hub->EnableOnlyFloatingButtonsNoCheck(false);
        else
            hub->EnableOnlyFloatingButtons(false);
    }
    State::Leave(newState);
}

}  // namespace zelto
