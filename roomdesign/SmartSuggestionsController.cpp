#include "roomdesign/SmartSuggestionsController.h"

#include "core/LiveView.h"
#include "core/TilkController.h"
#include "engine/Input.h"
#include "placement/PixelSelection.h"
#include "roomdesign/RuderovER.h"

namespace zelto {

void SmartSuggestionsController::Awake() {
    App::instance().RegisterController(App::IdOf(*this), this);
}

void SmartSuggestionsController::OnNotify(BUTTONENUM path, const NotifyData&) {
    if (path == BUTTONENUM::CLOSESMARTSUGGESTION && RuderovER::instance) RuderovER::instance->Cancel(true);
}

void SmartSuggestionsController::TestCTA() {
    ctaShown_ = false;
}

void SmartSuggestionsController::DisableCTA(bool enableThisTime) {
    ctaShown_ = false;
    enableThisTime_ = enableThisTime;
}

void SmartSuggestionsController::CheckHoover() {
    auto* hub = TilkController::instance;
    if (!UseHoover || !hub || !hub->FSM || engine::Input::touchCount() > 0) return;
    if (!hub->FSM->IsCurrentState<LiveView>()) return;
    engine::Camera* camera = hub->ARCamera();
    if (auto* picking = camera ? camera->GetComponent<PixelSelection>() : nullptr)
        picking->FindCurrentCenter([](UniqueObjectRoot*) {});
}

void SmartSuggestionsController::CleanUp() {
    if (RuderovER::instance) RuderovER::instance->Cancel(true);
}

void SmartSuggestionsController::ShowSmartSuggestions() {
    if (TilkController::instance && TilkController::instance->FSM) TilkController::instance->FSM->SwitchState("SSView");
}

}  // namespace zelto
