#pragma once

// The results view of the photo search: the half drawer rises over the frozen photo with the screen
// blurred, the "discover all" tile opens the full grid, and leaving takes both away with the photo, the
// crop box and a pending find.

#include "core/State.h"
#include "engine/Object.h"

namespace zelto {

class AnimationAndSound;

class VSProductsView : public State {
    ENGINE_COMPONENT(VSProductsView)

public:
    static inline VSProductsView* Instance = nullptr;

    engine::Ref<AnimationAndSound> aasView;
    engine::Ref<engine::GameObject> _vsHelperWindow;
    int _margin = 0;
    int _iphoneXBottomMargin = 70;
    engine::Ref<State> SavedOldState;

    void Awake() override;
    void OnDestroy() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void Leave(State* newState) override;

    // Opens the full result grid.
    static void DiscoverAll();
};

}  // namespace zelto
