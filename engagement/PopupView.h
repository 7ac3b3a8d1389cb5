#pragma once

// The in-app rate prompt: "yes" leads to the native rate popup and the store's rating page, "no" to the
// native popup whose first button opens the feedback conversation. Scene component; main thread.

#include "engagement/iOSNativePopUp.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace ui {
class Button;
}

namespace zelto {

class PopupView : public engine::Behaviour {
    ENGINE_COMPONENT(PopupView)

public:
    static constexpr const char* kAppPackage = "com.tavri_ruvo.zelto";

    engine::Ref<ui::Button> _yes, _no;
    bool _isPositiveFeedback = false;

    void Start() override;

    void OnRatePopUpPositive();
    void OnRatePopUpNegative();
    void OnRateUSPopupComplete(MessageState state);

private:
    void Listen();

    engine::Connection listener_;
};

}  // namespace zelto
