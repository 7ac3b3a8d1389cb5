#pragma once

// The time-window drawer as a panel over the checkout: the drawer's week, days and windows drawn as the
// screen's objects (seven day buttons with their letter and number, one button per window under the
// window container, shown for the chosen day, the day marker behind the chosen day's number, the week
// title), its panel sliding in and out, and the blurred background faded over 0.3 s after the drawer's
// delay. Taps on the buttons go to the drawer. Main thread.

#include "core/AnimationAndSound.h"
#include "engine/Component.h"
#include "engine/Tween.h"
#include "shop/DateTimeDrawer.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <string>
#include <vector>

namespace zelto {

class DateTimeDrawerPanel : public engine::Behaviour {
    ENGINE_COMPONENT(DateTimeDrawerPanel)

public:
    static constexpr double kBlurSeconds = 0.3;

    DateTimeDrawer drawer;

    struct DayButton {
        engine::Ref<ui::Button> button;
        engine::Ref<ui::Text> DayLabel, DayNumber;
    };
    DayButton dayButtons[7];
    engine::Ref<engine::Transform> TimeFramesContainer;
    engine::Ref<engine::GameObject> TimeFrameTemplate;  // a button with the children "Time" and "Cost"
    engine::Ref<ui::Text> WeekLabel;
    engine::Ref<engine::GameObject> DaySelector;
    engine::Ref<ui::CanvasGroup> Blur;
    engine::Ref<AnimationAndSound> PanelAnimation;
    engine::Ref<engine::GameObject> Panel;  // shown and hidden at once where there is no animation
    engine::Ref<ui::Button> PreviousWeek, NextWeek, Clear;

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

    // The window buttons drawn now, for the trace and tests: (day, index in the day) of each.
    const std::vector<std::pair<int, int>>& DrawnButtons() const { return drawnKeys_; }

private:
    void DrawWindows();
    void Slide(bool show);

    std::vector<engine::Ref<engine::GameObject>> drawn_;
    std::vector<std::pair<int, int>> drawnKeys_;
    std::string drawnSignature_;
    bool shownDrawn_ = false;
    double blurTargetDrawn_ = -1;
    engine::Tween blurTween_;
};

}  // namespace zelto
