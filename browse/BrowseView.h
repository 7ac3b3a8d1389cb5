#pragma once

// The browse screen's view: entering it shows the side list, sends the category view's rows back to their
// pool shortly after, pauses the tile pool's texture release and slides the right panels in; leaving it
// slides the browse view out or closes all panels.

#include "core/State.h"

namespace zelto {

class BrowseView : public State {
    ENGINE_COMPONENT(BrowseView)

public:
    void Enter(State* oldState, const std::string& otherFSMstate) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
