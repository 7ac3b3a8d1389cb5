#pragma once

// The press component of every button. It turns the event system's pointer events into clicks, long-press
// stages and releases after a hold, gives the button its pressed look, and sends the click to the
// button's command object or, for groups without one, as a bus notification with the button's extra
// texts. A plain click needs the app-wide click lock (PressManager); an Instant button fires on touch-down
// without it. Main thread.

#include "core/App.h"
#include "core/IButtonActions.h"
#include "engine/Component.h"
#include "ui/PointerEventData.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ui {
class CanvasGroup;
}

namespace zelto {

class AnimationAndSound;

class PressHandler : public engine::Behaviour,
                     public ui::IPointerDownHandler,
                     public ui::IPointerUpHandler,
                     public ui::IPointerExitHandler {
    ENGINE_COMPONENT(PressHandler)

public:
    // Scene settings.
    BUTTONENUM _group = BUTTONENUM::ADDBUTTON;
    engine::Ref<AnimationAndSound> _anim;
    engine::Ref<ui::CanvasGroup> _canvasCGItem;
    bool useFade = false;
    engine::Ref<engine::Component> sender;
    bool Instant = false;
    std::vector<int> _longPressDuration;  // stages in whole seconds, ascending
    bool isSimpleButton = false;
    std::vector<std::string> extraParams;

    // Press state.
    bool _noHold = true;
    engine::NotCopied<std::unique_ptr<IButtonActions>> _execButton;  // made at Start
    float beginPress = 0;
    int _longPressCounter = 0;
    glm::vec2 vDrag{0.f};
    float _factor = 1;  // the drag threshold, pixels
    bool hasClickActive = false;

    void Start() override;
    void Update() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void OnPointerDown(ui::PointerEventData& eventData) override;
    void OnPointerUp(ui::PointerEventData& eventData) override;
    void OnPointerExit(ui::PointerEventData& eventData) override;

    void ChangeFunctionality(BUTTONENUM group);
    void ChangeFunctionality(BUTTONENUM group, bool changeGroup);
    // A click of this button without the click lock.
    void FakePress();
    void ResetPress();

private:
    void SendClick();
    void DimPressed();
    void RestoreLook();
};

}  // namespace zelto
