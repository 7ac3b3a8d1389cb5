#pragma once

// A state with a view model handed over by the switch (FiniteStateMachine::SwitchState with a model).

#include "core/State.h"

namespace zelto {

template <class T>
class FSMViewModel : public State {
public:
    T ViewModel{};
};

}  // namespace zelto
