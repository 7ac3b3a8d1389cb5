#include "engagement/CoachMarksController.h"

#include "core/TilkController.h"

namespace zelto {

void CoachMarksController::Awake() {
    App::instance().RegisterController(App::IdOf(*this), this);
}

void CoachMarksController::OnNotify(BUTTONENUM path, const NotifyData&) {
    if (path != BUTTONENUM::CONTINUE_COACH_MARKS) return;
    if (TilkController::instance && TilkController::instance->FSM)
        TilkController::instance->FSM->SwitchState("LiveView");
}

}  // namespace zelto
