#pragma once

// The menu drawer's component: hides the entries the platform cannot offer when it is created, and each
// time the drawer shows, enables its save, load and rescan entries by the state of the room and the
// saved rooms and shows the furnish-together entry by the market's switch. Scene component on the
// drawer; main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <vector>

namespace ui {
class Graphic;
class VerticalLayoutGroup;
}  // namespace ui

namespace zelto {

class PressHandler;

class MenuController : public engine::Behaviour {
    ENGINE_COMPONENT(MenuController)

public:
    // Scene settings.
    std::vector<engine::Ref<engine::GameObject>> _needARKIT2;  // need the other platform's world maps
    engine::Ref<PressHandler> _saveButtonHandler;
    std::vector<engine::Ref<ui::Graphic>> _saveButtonGraphics;
    engine::Ref<PressHandler> _loadButtonHandler;
    std::vector<engine::Ref<ui::Graphic>> _loadButtonGraphics;
    engine::Ref<PressHandler> _rescanButtonHandler;
    std::vector<engine::Ref<ui::Graphic>> _rescanButtonGraphics;
    engine::Ref<ui::VerticalLayoutGroup> _vlg;
    std::vector<engine::Ref<engine::GameObject>> _FTActive;
    std::vector<engine::Ref<engine::GameObject>> _FTInactive;

    void Awake() override;
    void OnEnable() override;

    // The furnish-together entry in its enabled look when `show`, its disabled look otherwise.
    void ToggleRudavadOvuvivur(bool show);
    // Bound to the drawer's coach-marks entry.
    void OpenCoachMarks();

private:
    static void SetEntry(PressHandler* handler, const std::vector<engine::Ref<ui::Graphic>>& graphics, bool enabled);
};

}  // namespace zelto
