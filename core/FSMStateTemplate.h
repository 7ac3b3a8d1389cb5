#pragma once

// An empty component, the template new view helpers start from.

#include "engine/Component.h"

namespace zelto {

class FSMStateTemplate : public engine::Behaviour {
    ENGINE_COMPONENT(FSMStateTemplate)
};

}  // namespace zelto
