#pragma once

// The app's layer over the phone's AR service; everything else reaches the AR service only through it.
// First form: it registers itself and hands out the AR camera; the session, tracking, hit tests and the
// per-frame events come with the AR session work. The newest instance is the registered one.

#include "engine/Camera.h"
#include "engine/Component.h"

namespace zelto {

class Travlox : public engine::Behaviour {
    ENGINE_COMPONENT(Travlox)

public:
    enum class ARAPI { None = 0, ARCore = 1, ARKit = 2, ARKit2 = 3 };

    static inline Travlox* Instance = nullptr;

    // The AR camera: a scene setting, or else the first camera below the wrapper, inactive ones included.
    engine::Camera* Camera = nullptr;
    ARAPI API = ARAPI::None;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zelto
