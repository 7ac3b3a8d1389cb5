#include "core/LoaderBar.h"

#include "catalogue/ApiV2.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "ui/CanvasGroup.h"

namespace zelto {

std::function<void()> LoaderBar::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<LoaderBar> table{{"DisableThis", &LoaderBar::DisableThis}};
    return table.Bind(this, name);
}

void LoaderBar::Start() {
    // Kept for the bar's life: it listens while hidden too, which is when it has to show itself.
    engine::Ref<LoaderBar> self(this);
    ApiV2::OnProgress.Bind(*this, [self](float to) {
        if (self) self->FillBar(to);
    });
    SetAlpha(0);
    gameObject().SetActive(false);
}

void LoaderBar::SetAlpha(float alpha) {
    if (cg) cg->alpha = alpha;
}

void LoaderBar::DisableThis() {
    gameObject().SetActive(false);
}

void LoaderBar::FillBar(float to) {
    engine::Ref<LoaderBar> self(this);
    auto setAlpha = [self](float v) {
        if (self) self->SetAlpha(v);
    };
    if (!gameObject().activeSelf()) {
        gameObject().SetActive(true);
        SetAlpha(0);
        engine::Tweens::Float(setAlpha, 0, 1, 1).SetId("fillbar3").SetEase(engine::Ease::OutBack);
    }
    if (to >= 1) {
        Invoke("DisableThis", 1.5);
        engine::Tweens::Float(setAlpha, 1, 0, 1).SetId("fillbar3").SetEase(engine::Ease::OutBack);
    } else if (to < 0) {
        gameObject().SetActive(false);
    }
}

}  // namespace zelto
