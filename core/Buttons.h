#pragma once

// The AR screen's two button families: the live buttons, shown while nothing is being placed, and the
// floating-state buttons, shown while a product floats. The hub reaches it as ButtonScript and wraps most
// calls. Every operation skips empty entries. First form: the operations the hub needs.

#include "core/App.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

#include <vector>

namespace zelto {

class AnimationAndSound;
class PressHandler;

class Buttons : public engine::Behaviour {
    ENGINE_COMPONENT(Buttons)

public:
    // Scene settings.
    std::vector<engine::Ref<engine::GameObject>> _floating;
    std::vector<engine::Ref<AnimationAndSound>> _nonFloating;
    // The animation of each floating-state button, built when the component starts.
    std::vector<engine::Ref<AnimationAndSound>> _floatAnim;

    const std::vector<engine::Ref<AnimationAndSound>>& NonFloating() const { return _nonFloating; }

    void Start() override;

    // Floating-state buttons in when `b`, out when not; live buttons the other way.
    void EnableFloatingStateButtons(bool b, bool reset);
    // Floating-state buttons in when `b`, out when not; live buttons untouched.
    void EnableOnlyFloatingButtons(bool b, bool reset);
    void EnableOnlyFloatingButtons(bool b) { EnableOnlyFloatingButtons(b, true); }
    // Live buttons OUT when `b` ("animate out"), in when not.
    void EnableOnlyLiveButtons(bool b, bool reset);
    void HideAll();
    // The first press handler of that group on the sets' object or below it, inactive ones included.
    PressHandler* GetButtonByPressHandler(BUTTONENUM functionality) const;
};

}  // namespace zelto
