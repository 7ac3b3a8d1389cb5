#pragma once

// First form of a main view of the chat and settings screens: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class SettingsView : public State {
    ENGINE_COMPONENT(SettingsView)
};

}  // namespace zelto
