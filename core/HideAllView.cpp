/*
 * Runs the base entry first, then turns the ray catcher off if TilkController exists.
 */
#include "core/HideAllView.h"

#include "core/TilkController.h"

namespace zelto {

void HideAllView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (TilkController::instance) TilkController::instance->RayCatcherActive(false);
}

}  // namespace zelto
