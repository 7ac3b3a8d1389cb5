#pragma once

// An empty view, the template new views start from.

#include "core/State.h"

namespace zelto {

class FSMViewModelState : public State {
    ENGINE_COMPONENT(FSMViewModelState)

public:
    void Init() override {}
    void Enter(State*, const std::string&) override {}
    void Leave(State*) override {}
};

}  // namespace zelto
