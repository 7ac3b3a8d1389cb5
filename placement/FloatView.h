#pragma once

// The main view in which the active product floats above the floor so that it can be moved and turned.
// Entered from "OrientationView" after a rescan, it gathers the whole room under one orientation group
// that floats and moves as one piece, drops the group when left and puts every product back under its own
// parent when the drop ends (Finish). Main view; main thread.

#include "core/State.h"
#include "engine/Event.h"
#include "engine/GameObject.h"

#include <glm/glm.hpp>

#include <optional>

namespace zelto {

class ProductObjectContainer;

class FloatView : public State {
    ENGINE_COMPONENT(FloatView)

public:
    // Raised at the start of Enter, at its end, at the start of Leave, and when the group has landed.
    static inline engine::Event<void(FloatView*)> OnEnter;
    static inline engine::Event<void(FloatView*)> OnEntered;
    static inline engine::Event<void(FloatView*)> OnLeave;
    static inline engine::Event<void(FloatView*)> OnFinished;

    // Where the orientation group goes; a listener of OnEnter may set it; used once.
    std::optional<glm::vec3> OrientPOCPosition;

    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void TryEnter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;
    void FixedUpdate() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Ends the orientation mode: the group's grounded action.
    void Finish();
    // The state the view was entered from; kept after leaving.
    State* OldState() const { return _oldState.get(); }

private:
    bool FromOrientation() const;
    void EnterOrientation();
    void OnActiveContainerSet(ProductObjectContainer* container);
    void ShowProductGroupsButton(bool on);

    engine::Ref<State> _oldState;
    engine::Ref<engine::GameObject> orientGroup_;
    engine::Ref<ProductObjectContainer> orientContainer_;
    // The close button's removal of the active product: one subscription however often it is entered.
    engine::Connection closeClick_;
    engine::Connection activeSet_;
};

}  // namespace zelto
