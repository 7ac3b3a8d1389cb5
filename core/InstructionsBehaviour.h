#pragma once

// Marks the instructions panel in the scene; no behaviour of its own.

#include "engine/Component.h"

namespace zelto {

class InstructionsBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(InstructionsBehaviour)
};

}  // namespace zelto
