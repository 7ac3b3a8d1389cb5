/*
 * Slides a text block open and shut by tweening the layout's bottom padding between a negative
 * value that swallows the block's height and _minPadding. OnToggle flips the state, turns the
 * arrow and hands over to Show or Hide; OnShow goes through it only when the state differs. Show
 * and Hide tween on the same target, so each kills the run in progress before starting its own.
 */
#include "browse/ProductInfoExpandBehaviour.h"

#include "engagement/TealiumInitializer.h"
#include "engine/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/LayoutGroup.h"
#include "ui/LayoutRebuilder.h"
#include "ui/Mask.h"
#include "ui/RectTransform.h"

#include <cmath>

namespace zelto {
namespace {

// Flushes the pending rebuild at once, so new padding takes effect within the same animation step.
void Rebuild(ui::VerticalLayoutGroup& layout) {
    if (auto* rect = dynamic_cast<ui::RectTransform*>(&layout.transform()))
        ui::LayoutRebuilder::MarkLayoutForRebuild(*rect);
    ui::LayoutRebuilder::RebuildPending();
}

}  // namespace

void ProductInfoExpandBehaviour::Start() {
    if (mask) mask->SetEnabled(false);
    if (vertLayoutBackground) vertLayoutBackground->gameObject().SetActive(false);
}

void ProductInfoExpandBehaviour::OnToggle() {
    _toggle = !_toggle;
    if (_arrowIcon) {
        engine::Tweens::Kill(*_arrowIcon);
        engine::Ref<ui::RectTransform> arrow = _arrowIcon;
        // Starting from the present angle lets a second tap reverse the turn midway without a
        // jump.
        float from = _arrowIcon->localEulerAngles().z;
        engine::Tweens::Float(
            [arrow](float z) {
                if (arrow) arrow->SetLocalEulerAngles({0, 0, z});
            },
            from, _toggle ? 180.f : 0.f, _totalTime * 0.5)
            .SetEase(engine::Ease::InOutQuad)
            .SetTarget(*_arrowIcon);
    }
    if (!holderBackground) return;
    if (_toggle)
        Show();
    else
        Hide();
}

void ProductInfoExpandBehaviour::OnShow(bool show) {
    if (_toggle != show) OnToggle();
}

void ProductInfoExpandBehaviour::ResetArrowRotation() {
    if (_arrowIcon) _arrowIcon->SetRotation(glm::quat(1, 0, 0, 0));
}

void ProductInfoExpandBehaviour::Show() {
    if (!vertLayoutBackground || !holderBackground) return;
    auto* layout = vertLayoutBackground.get();
    layout->gameObject().SetActive(true);
    // The block is inactive while closed, so it is activated and laid out before its height is
    // read.
    Rebuild(*layout);
    float h = holderBackground->sizeDelta().y, s = layout->spacing;
    // The closed padding is applied now because the tween waits 0.1 s. With height 300 and spacing
    // 10 it is -312.
    layout->padding.bottom = static_cast<int>(std::lround(-h - s)) - 2;
    engine::Tweens::Kill(layout->gameObject());
    engine::Ref<ui::VerticalLayoutGroup> ref = layout;
    engine::Ref<ui::CanvasGroup> text = cgText;
    engine::Ref<ui::Mask> clip = mask;
    float minPadding = _minPadding;
    engine::Tweens::Float(
        [ref, text, h, minPadding](float f) {
            if (!ref) return;
            ref->padding.bottom = static_cast<int>(std::lround(f));
            // Opacity follows the distance from the final padding: with h 300 and _minPadding 25,
            // a padding of -125 gives 0.5 and 25 gives 1. A zero height would divide by zero.
            if (text && h != 0) text->alpha = 1 - std::fabs((f - minPadding) / h);
            Rebuild(*ref);
        },
        -h - s - 2, _minPadding, _totalTime)
        .SetDelay(0.1)
        .SetEase(engine::Ease::InOutQuad)
        .SetTarget(layout->gameObject())
        .OnStart([clip] {
            if (clip) clip->SetEnabled(true);
        })
        .OnComplete([ref, clip] {
            if (clip) clip->SetEnabled(false);
            if (ref) Rebuild(*ref);
        });
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"product_view"}, "product_listing", "tap",
                                                 "about_this_product_tab_used", {}, "", false);
}

void ProductInfoExpandBehaviour::Hide() {
    if (!vertLayoutBackground || !holderBackground) return;
    auto* layout = vertLayoutBackground.get();
    float t = holderBackground->sizeDelta().y + layout->spacing + 2;
    engine::Tweens::Kill(layout->gameObject());
    engine::Ref<ui::VerticalLayoutGroup> ref = layout;
    engine::Ref<ui::CanvasGroup> text = cgText;
    engine::Ref<ui::Mask> clip = mask;
    float minPadding = _minPadding;
    engine::Tweens::Float(
        [ref, text, t, minPadding](float f) {
            if (!ref) return;
            ref->padding.bottom = static_cast<int>(std::lround(f));
            // The factor 1.1 fades the text out before the slide ends: with t 312 and _minPadding
            // 25, opacity reaches 0 near padding -259, ahead of the final -312.
            if (text && t != 0) text->alpha = 1 - 1.1f * std::fabs((f - minPadding) / t);
            Rebuild(*ref);
        },
        _minPadding, -t, _totalTime)
        .SetEase(engine::Ease::InOutQuad)
        .SetTarget(layout->gameObject())
        .OnStart([clip] {
            if (clip) clip->SetEnabled(true);
        })
        .OnComplete([ref, clip] {
            if (clip) clip->SetEnabled(false);
            if (!ref) return;
            Rebuild(*ref);
            // Deactivation waits for the end so that the closing slide stays visible.
            ref->gameObject().SetActive(false);
        });
}

}  // namespace zelto
