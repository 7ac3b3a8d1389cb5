#pragma once

// The main views of re-opening a saved room. With a world map (never on this platform): the relocalising
// scan (RoomRelocalizeState), then success (RoomRelocalizeSucces) or, after its time-out, failure
// (RoomRelocalizeFail), which falls back to the manual way. The manual way: the floor scan when the floor
// is not known (RoomRelocalizeManual), then the products grouped under the handle in front of the user
// until the check button confirms (RoomRelocalizeManualCont). Small states, kept together as one flow.
// Main thread.

#include "core/State.h"

namespace zelto {

class RoomRelocalizeState : public State {
    ENGINE_COMPONENT(RoomRelocalizeState)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class RoomRelocalizeSucces : public State {
    ENGINE_COMPONENT(RoomRelocalizeSucces)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

class RoomRelocalizeFail : public State {
    ENGINE_COMPONENT(RoomRelocalizeFail)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
};

class RoomRelocalizeManual : public State {
    ENGINE_COMPONENT(RoomRelocalizeManual)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class RoomRelocalizeManualCont : public State {
    ENGINE_COMPONENT(RoomRelocalizeManualCont)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
