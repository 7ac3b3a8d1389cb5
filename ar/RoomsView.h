#pragma once

// The main views of the rooms gallery: the tile list (RoomsView, skipped on to the live view when no room
// belongs to the current market), one room's detail view (RoomViewState) and the load-warning drawer
// (LoadRoomWarning). They only move the gallery's panels; LoadRoomController holds the panels and fills
// them. Main thread.

#include "core/State.h"

namespace zelto {

class RoomsView : public State {
    ENGINE_COMPONENT(RoomsView)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class RoomViewState : public State {
    ENGINE_COMPONENT(RoomViewState)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

class LoadRoomWarning : public State {
    ENGINE_COMPONENT(LoadRoomWarning)

public:
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
};

}  // namespace zelto
