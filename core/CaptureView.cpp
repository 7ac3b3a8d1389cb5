/*
 * Animates the hub's picture-mode buttons out, then runs State::Leave whether or not a hub exists.
 */
#include "core/CaptureView.h"

#include "core/AnimationAndSound.h"
#include "core/TilkController.h"

namespace zelto {

void CaptureView::Leave(State* newState) {
    if (auto* hub = TilkController::instance)
        for (auto& button : hub->PhotoModeButtons())
            if (button) button->AnimateOut();
    State::Leave(newState);
}

}  // namespace zelto
