#pragma once

// First form of a main view of the chat and settings screens: the main machine can switch to it by name.

#include "core/State.h"

namespace zelto {

class ConversationalView : public State {
    ENGINE_COMPONENT(ConversationalView)
};

}  // namespace zelto
