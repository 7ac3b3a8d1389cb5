#pragma once

// The main view of the settings screen: blurs the AR view and opens the settings panel; leaving applies
// a pending market change (through the screens' closing) unless the chat opens over it.

#include "core/State.h"

namespace zelto {

class SettingsView : public State {
    ENGINE_COMPONENT(SettingsView)

public:
    bool _alsoHideFavorites = false;  // entered from the favourites view

    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
