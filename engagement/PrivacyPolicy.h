#pragma once

// The privacy-policy page. First form: whether it shows, and hiding it; the page itself comes with
// engagement.

#include "engine/Component.h"
#include "engine/Event.h"

namespace zelto {

class PrivacyPolicy : public engine::Behaviour {
    ENGINE_COMPONENT(PrivacyPolicy)

public:
    static inline PrivacyPolicy* Instance = nullptr;

    bool IsShowing = false;
    bool IsShown = false;  // set whenever the page opens, never cleared
    engine::Event<void()> OnClose;

    void Awake() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Hides the page, raises its close event and deactivates it 2 s later.
    void HidePrivacyPolicy();

private:
    void Deactivate();
};

}  // namespace zelto
