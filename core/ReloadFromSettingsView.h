#pragma once

// The main view shown while a market change reloads the catalogue: a marker view that others switch to
// and test for by name. First form: the AR-reset flag the floor scan sets when the app pauses here, and
// what leaving it does; the rest of the core views come with them.

#include "core/State.h"

namespace zelto {

class ReloadFromSettingsView : public State {
    ENGINE_COMPONENT(ReloadFromSettingsView)

public:
    // Set by the floor scan's pause handler when the room holds products or a product waits; the splash
    // then returns to the minimised view instead of restarting the chat.
    bool ExecuteARReset = false;

    void Leave(State* newState) override;
};

}  // namespace zelto
