#include "engagement/CoachMarksController.h"

#include "core/TilkController.h"

namespace zelto {
namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

void CoachMarksController::Awake() {
    SetFilter("CoachMarksView");
    App::instance().RegisterController(App::IdOf(*this), this);
}

void CoachMarksController::OnNotify(BUTTONENUM path, const NotifyData&) {
    if (path != BUTTONENUM::CONTINUE_COACH_MARKS) return;
    if (TilkController::instance && TilkController::instance->FSM)
        TilkController::instance->FSM->SwitchState("LiveView");
}

// The overlay is on screen from its animation in to the end of its animation out.
void CoachMarksController::AnimateIn() {
    if (!_animator) return;
    outEnded_ = {};
    _animator->ResetTrigger("AnimateOut");
    _animator->gameObject().SetActive(true);
    _animator->SetTrigger("AnimateIn");
}

// The overlay goes away once the out-animation has brought the animator back to "Hidden".
void CoachMarksController::AnimateOut() {
    if (!_animator) return;
    _animator->SetTrigger("AnimateOut");
    engine::Ref<engine::Animator> animator = _animator;
    outEnded_ = _animator->OnStateEntered.Subscribe([this, animator](const std::string& state) {
        if (state != "Hidden" || !animator) return;
        animator->gameObject().SetActive(false);
        outEnded_ = {};
    });
}

void CoachMarksController::ToggleVisualSearch(bool show) {
    SetActive(_visualSearchObject, show);
}

void CoachMarksController::ToggleRudavadOvuvivur(bool show) {
    SetActive(_rudavadOvuvivurText, show);
    SetActive(_rudavadOvuvivurIcon, show);
    SetActive(_profileText, !show);
    SetActive(_profileIcon, !show);
}

}  // namespace zelto
