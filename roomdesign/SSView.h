#pragma once

// The smart-suggestion panel: a main view with the chair tiles over a background. The tiles, their
// thumbnails and their scale come in once the panel has faded in; the close path of the bus
// (CLOSESMARTSUGGESTION) is heard while this view is current, as its context.

#include "core/State.h"
#include "engine/GameObject.h"

namespace zelto {

class AnimationAndSound;
class SmartSuggestionsController;

class SSView : public State {
    ENGINE_COMPONENT(SSView)

public:
    engine::Ref<AnimationAndSound> containerAAS;
    engine::Ref<SmartSuggestionsController> ssc;

    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

private:
    void HookPanelFades();
    bool hooked_ = false;
};

}  // namespace zelto
