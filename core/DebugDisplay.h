#pragma once

// The debug-build overlay of the AR screen: frame rate, view, tracking, scan, back-end and market state,
// refreshed every frame. A three-finger touch shows and hides its panel. Outside debug builds it hides
// itself at start. DebugTextField is its scrolling field of the last lines added. Development only;
// main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

#include <glm/glm.hpp>

#include <string>

namespace zelto {

class FiniteStateMachine;

class DebugDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(DebugDisplay)

public:
    engine::Ref<ui::Text> _fps, _FSMstate, _trackingState, _scanningState, _scanningData, _backend, _configUrl, _locale,
        _flagsUrl;
    engine::Ref<FiniteStateMachine> _FSM;
    glm::vec4 _textColor{1.f};
    engine::Ref<engine::GameObject> _panel;

    void ShowFlatPack(bool isOn);
    void TmpForceUpdateMultizeltoTransformables(int externId);

    void Start() override;
    void Update() override;

private:
    void TogglePanelOnThreeFingers();
    void SetLabels();
};

class DebugTextField : public engine::Behaviour {
    ENGINE_COMPONENT(DebugTextField)

public:
    engine::Ref<ui::Text> text;
    int lines = 0;
    int maxLines = 20;

    void AddText(const std::string& str);
};

}  // namespace zelto
