#pragma once

// The shared cloud anchor of a session. First form: showing its model; hosting and resolving come with
// multi-user sessions.

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace zelto {

class MultizeltoCloudAnchorController : public engine::Behaviour {
    ENGINE_COMPONENT(MultizeltoCloudAnchorController)

public:
    engine::Ref<engine::GameObject> _anchorModel;  // scene setting

    // Shows or hides the shared anchor's model object.
    void CheckFT(bool isOn) {
        if (_anchorModel) _anchorModel->SetActive(isOn);
    }
};

}  // namespace zelto
