#pragma once

// The coach marks: an overlay of marks over the live view's main buttons, shown on a first start after
// the floor scan and from the menu. The bus controller of the context "CoachMarksView": its continue
// button goes on to the live view. The marks follow the market: the visual-search mark only where visual
// search is on, the furnish-together mark instead of the profile mark where the multi-user mode is on.

#include "core/App.h"
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace zelto {

class CoachMarksController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(CoachMarksController)

public:
    // Scene settings.
    // Triggers "AnimateIn" and "AnimateOut"; the out-animation ends in the state "Hidden".
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::GameObject> _visualSearchObject;
    engine::Ref<engine::GameObject> _rudavadOvuvivurText, _rudavadOvuvivurIcon;
    engine::Ref<engine::GameObject> _profileText, _profileIcon;

    void Awake() override;

    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    void AnimateIn();
    void AnimateOut();
    void ToggleVisualSearch(bool show);
    void ToggleRudavadOvuvivur(bool show);

private:
    std::string filter_ = "CoachMarksView";
    engine::Connection outEnded_;
};

}  // namespace zelto
