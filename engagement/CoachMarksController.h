#pragma once

// The coach marks: the bus controller of the context "CoachMarksView", which goes on to the live view,
// and the visual-search coach mark.

#include "core/App.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace zelto {

class CoachMarksController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(CoachMarksController)

public:
    engine::Ref<engine::GameObject> _visualSearchCoachMark;  // scene setting

    void Awake() override;

    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    void ToggleVisualSearch(bool show) {
        if (_visualSearchCoachMark) _visualSearchCoachMark->SetActive(show);
    }

private:
    std::string filter_ = "CoachMarksView";
};

}  // namespace zelto
