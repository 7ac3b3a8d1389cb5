#pragma once

// A self-hiding notice (the product loader's "no internet" notice): it fades in over 0.5 s, stays until
// `_showPopup` seconds after it was shown, then fades out over 0.5 s and hides. Runs on its own frame
// callback; main thread. The program's trace hooks OnPopupShown.

#include "engine/Component.h"
#include "engine/Event.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <string>

namespace zelto {

class PopupBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(PopupBehaviour)

public:
    // A notice was shown, with the text of its label.
    static inline engine::Event<void(const std::string&)> OnPopupShown;

    float _showPopup = 2;
    float _startTime = 0;
    engine::Ref<ui::Image> cachedImg;
    engine::Ref<ui::Text> cahcedText;

    void Awake() override;
    void Update() override;
    void ShowPopup();

private:
    enum class Fade { None, In, Out };
    void SetAlpha(float alpha);

    Fade fade_ = Fade::None;
    float t_ = 0;
    float from_ = 0;
    bool fadeOutStarted_ = false;
};

}  // namespace zelto
