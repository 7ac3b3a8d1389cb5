#pragma once

// The menu drawer's view: blurs the AR screen and slides the drawer in over it; the menu button fades
// out while the drawer shows. Main view; main thread.

#include "core/State.h"

namespace zelto {

class MenuView : public State {
    ENGINE_COMPONENT(MenuView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
