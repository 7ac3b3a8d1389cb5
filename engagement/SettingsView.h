#pragma once

// The main view of the settings screen: blurs the AR view and opens the settings panel; leaving applies
// a pending market change (through the screens' closing) unless the chat opens over it.

#include "core/IButtonActions.h"
#include "core/State.h"

namespace zelto {

class SettingsView : public State {
    ENGINE_COMPONENT(SettingsView)

public:
    bool _alsoHideFavorites = false;  // entered from the favourites view

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

// A settings button's command: its click opens the settings screen. The press factory makes none, so
// no button of the app acts through it.
class MySettingsButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component* sender) override;
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

// A command whose presses do nothing.
class SettingsViewButton : public IButtonActions {
public:
    void ExecuteClick(engine::Component*) override {}
    void ExecuteLongPress(engine::Component*, int) override {}
    void ExecuteUpAfterHold(engine::Component*) override {}
};

}  // namespace zelto
