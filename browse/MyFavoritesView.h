#pragma once

// The main view of the favourites panel: blurs the AR view and slides the panel in, unless the settings
// screen holds a market change not yet applied.

#include "core/State.h"

namespace zelto {

class MyFavoritesView : public State {
    ENGINE_COMPONENT(MyFavoritesView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
