#pragma once

// Turns a recognised shake into the shake view, but only when there is something to clear. Scene
// singleton; main thread only.

#include "ar/ShakeDetection.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace zelto {

class ShakeUI : public engine::Behaviour {
    ENGINE_COMPONENT(ShakeUI)

public:
    static inline ShakeUI* _instance = nullptr;
    static ShakeUI* instance() { return _instance; }

    // Scene setting: the detector it listens to.
    engine::Ref<ShakeDetection> shakeDetection;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShakeDetected();

private:
    engine::Connection subscription_;
};

}  // namespace zelto
