/*
 * Mirrors the drawer's state onto scene objects once a frame and passes taps back to the drawer,
 * which alone decides what is selected. LateUpdate compares the drawer with what was drawn last: a
 * changed blur target starts the slide and the fade, and a changed set of windows rebuilds the
 * buttons. Texts, colours and visibility are copied each frame, so the drawer has no need to
 * announce a change.
 */
#include "shop/DateTimeDrawerPanel.h"

#include "engine/Instantiate.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

// Scales 0-255 to 0-1, so 88 becomes about 0.345; the result is fully opaque.
glm::vec4 Colour(Rgb c) {
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f};
}

ui::Text* ChildLabel(engine::GameObject& object, std::string_view name) {
    auto* child = object.transform().Find(name);
    return child ? child->gameObject().GetComponent<ui::Text>() : nullptr;
}

}  // namespace

void DateTimeDrawerPanel::Start() {
    if (!PanelAnimation) PanelAnimation = GetComponent<AnimationAndSound>();
    // The handlers capture this reference and test it before use instead of relying on a plain
    // this.
    engine::Ref<DateTimeDrawerPanel> self(this);
    for (int i = 0; i < 7; ++i) {
        if (!dayButtons[i].button) continue;
        dayButtons[i].button->onClick.Bind(*this, [self, i] {
            if (self) self->drawer.ClickDay(i);
        });
    }
    if (PreviousWeek)
        PreviousWeek->onClick.Bind(*this, [self] {
            if (self) self->drawer.ChangeWeek(-7);
        });
    if (NextWeek)
        NextWeek->onClick.Bind(*this, [self] {
            if (self) self->drawer.ChangeWeek(7);
        });
    if (Clear)
        Clear->onClick.Bind(*this, [self] {
            if (self) self->drawer.ClearTimeFrame();
        });
}

void DateTimeDrawerPanel::OnEnable() {
    // The title's text must reach the drawer before its OnEnable, which adopts it as the format
    // when none is set, and before LateUpdate overwrites the label.
    if (WeekLabel && drawer.weekLabelFormat.empty()) drawer.WeekLabel = WeekLabel->text;
    drawer.OnEnable();
    if (DaySelector) DaySelector->SetActive(false);
}

void DateTimeDrawerPanel::Slide(bool show) {
    // Starts out as hidden, so the first close request of a panel that was not opened plays no
    // closing animation.
    if (show == shownDrawn_) return;
    shownDrawn_ = show;
    if (PanelAnimation) {
        if (show) {
            PanelAnimation->AnimateIn();
        } else {
            PanelAnimation->AnimateOut();
        }
    } else if (Panel) {
        Panel->SetActive(show);
    }
}

void DateTimeDrawerPanel::LateUpdate() {
    // The drawer closes after its delay; the blur starts then too.
    const double delay = drawer.blurDelay;
    // The drawn value starts at -1, which neither 0 nor 1 equals, so the first frame always enters
    // here and brings the blur to the drawer's state.
    if (drawer.blurTarget != blurTargetDrawn_) {
        blurTargetDrawn_ = drawer.blurTarget;
        const bool show = drawer.blurTarget > 0;
        if (show) {
            Slide(true);
        } else {
            engine::Ref<DateTimeDrawerPanel> self(this);
            engine::Tweens::DelayedCall(delay, [self] {
                // The drawer may be reopened during the delay. After a tap on a window the close
                // waits 0.5 s; if shown is true again by then, the panel stays open.
                if (self && !self->drawer.shown) self->Slide(false);
            }).SetTarget(*this);
        }
        if (Blur) {
            // The earlier fade is stopped so that two tweens do not drive alpha at once. The new
            // one starts from the current alpha, so a reversal does not jump.
            blurTween_.Kill();
            if (show) Blur->gameObject().SetActive(true);
            engine::Ref<ui::CanvasGroup> blur(Blur.get());
            blurTween_ = engine::Tweens::Float(
                             [blur](float a) {
                                 if (blur) blur->alpha = a;
                             },
                             Blur->alpha, static_cast<float>(drawer.blurTarget), kBlurSeconds)
                             .SetDelay(delay)
                             .SetTarget(*Blur)
                             .OnComplete([blur, show] {
                                 // A clear blur takes no touches.
                                 if (blur && !show) blur->gameObject().SetActive(false);
                             });
        }
    }
    if (WeekLabel) WeekLabel->SetText(drawer.WeekLabel);
    for (int i = 0; i < 7; ++i) {
        const auto& day = drawer.days[i];
        if (dayButtons[i].DayLabel) dayButtons[i].DayLabel->SetText(day.DayLabel);
        if (dayButtons[i].DayNumber) {
            dayButtons[i].DayNumber->SetText(day.DayNumber);
            dayButtons[i].DayNumber->color = Colour(day.numberColour);
        }
    }
    if (DaySelector) {
        const int d = drawer.daySelectorDay;
        // The range test comes before the array access because daySelectorDay is -1 until a day is
        // chosen. The reparenting below reads dayButtons[d] only when show is true.
        const bool show = drawer.daySelectorShown && d >= 0 && d < 7 && dayButtons[d].DayNumber;
        if (show && DaySelector->transform().parent() != &dayButtons[d].DayNumber->transform()) {
            DaySelector->transform().SetParent(&dayButtons[d].DayNumber->transform(), false);
            DaySelector->transform().SetAsFirstSibling();
        }
        if (DaySelector->activeSelf() != show) DaySelector->SetActive(show);
    }
    DrawWindows();
}

void DateTimeDrawerPanel::DrawWindows() {
    // Window 17 on day 2 adds "2179:00 - 11:00EUR3.50;". Selection, colours and visibility are
    // left out because the loop at the end applies them without a rebuild.
    std::string signature;
    for (int d = 0; d < 7; ++d)
        for (const auto& b : drawer.days[d].timeFrames)
            signature += std::to_string(d) + b._id + b.timeLabel + b.costLabel + ";";
    if (signature != drawnSignature_) {
        drawnSignature_ = signature;
        for (auto& object : drawn_)
            if (object) gameObject().scene().Destroy(*object);
        drawn_.clear();
        drawnKeys_.clear();
        if (!TimeFrameTemplate || !TimeFramesContainer) return;
        engine::Ref<DateTimeDrawerPanel> self(this);
        for (int d = 0; d < 7; ++d) {
            for (int b = 0; b < static_cast<int>(drawer.days[d].timeFrames.size()); ++b) {
                auto& copy = engine::Instantiate(*TimeFrameTemplate, TimeFramesContainer.get());
                copy.SetName("Time Window " + std::to_string(drawnKeys_.size()));
                if (auto* button = copy.GetComponent<ui::Button>()) {
                    // Day and index are captured, not the record, because the drawer clears and
                    // refills its vectors. The index is checked since a button object outlives its
                    // record until the next LateUpdate.
                    button->onClick.Bind(*this, [self, d, b] {
                        if (self && b < static_cast<int>(self->drawer.days[d].timeFrames.size()))
                            self->drawer.ClickTimeframe(d, b);
                    });
                }
                // Both lists grow together: entry i of drawnKeys_ names the record that entry i of
                // drawn_ displays.
                drawn_.emplace_back(&copy);
                drawnKeys_.emplace_back(d, b);
            }
        }
    }
    // Only the chosen day's buttons are shown, stacked in order.
    int shownIndex = 0;
    for (size_t i = 0; i < drawn_.size(); ++i) {
        if (!drawn_[i]) continue;
        auto [d, b] = drawnKeys_[i];
        // The index is valid because a changed window list was rebuilt above before this loop
        // runs.
        const auto& record = drawer.days[d].timeFrames[b];
        auto& object = *drawn_[i];
        if (object.activeSelf() != record.shown) object.SetActive(record.shown);
        if (!record.shown) continue;
        // Hidden buttons take no slot, so the third visible one sits at -180 whatever its place in
        // drawn_.
        if (auto* rect = dynamic_cast<ui::RectTransform*>(&object.transform()))
            rect->SetAnchoredPosition({0, -90.f * static_cast<float>(shownIndex++)});
        if (auto* t = ChildLabel(object, "Time")) {
            t->SetText(record.timeLabel);
            t->color = Colour(record.labelColour);
        }
        if (auto* t = ChildLabel(object, "Cost")) {
            t->SetText(record.costLabel);
            t->color = Colour(record.labelColour);
        }
        if (auto* image = object.GetComponent<ui::Image>()) image->color = Colour(record.background);
    }
}

}  // namespace zelto
