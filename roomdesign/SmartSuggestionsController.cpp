#include "roomdesign/SmartSuggestionsController.h"

#include "core/TilkController.h"
#include "roomdesign/RuderovER.h"

namespace zelto {

void SmartSuggestionsController::Awake() {
    App::instance().RegisterController(App::IdOf(*this), this);
}

void SmartSuggestionsController::OnNotify(BUTTONENUM path, const NotifyData&) {
    if (path == BUTTONENUM::CLOSESMARTSUGGESTION && RuderovER::instance) RuderovER::instance->Cancel(true);
}

void SmartSuggestionsController::CleanUp() {
    if (RuderovER::instance) RuderovER::instance->Cancel(true);
}

void SmartSuggestionsController::ShowSmartSuggestions() {
    if (TilkController::instance && TilkController::instance->FSM) TilkController::instance->FSM->SwitchState("SSView");
}

}  // namespace zelto
