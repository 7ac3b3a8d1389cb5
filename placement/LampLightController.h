#pragma once

// A catalogue lamp lit by its materials: drives "_lamp_state", "_lightmap_factor", "_lampmap_factor" and
// "_SECONDARY_LIGHTMAP" on every material of the lamp's model, moves the lamp state towards its target
// over SwitchingTime, and with automatic switching turns the lamp on and off by itself after each rest.
// Added by the model preparation to lamp models; main thread.

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Mesh.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

namespace zelto {

class LampLightController : public engine::Behaviour {
    ENGINE_COMPONENT(LampLightController)

public:
    static inline int _lamp_stateID = -1;
    static inline int _lightmap_factorID = -1;
    static inline int _lampmap_factorID = -1;
    static inline int _SECONDARY_LIGHTMAPID = -1;

    float SwitchingTime = 0.5f;
    engine::AnimationCurve SwitchCurve{{{0, 0, 0, 0}, {1, 1, 0, 0}}};
    float AutoSwitchPeriod = 0;

    float LampState = 0;
    float TargetState = 0;
    float LightmapFactor = 0;
    float LampmapFactor = 0;
    bool SecondaryLightmap = false;

    // Whether the model is a lamp: the first renderer with a material decides by its "_SECONDARY_LIGHTMAP".
    static bool HasLights(engine::GameObject& objectRoot);
    static void InitShaderIDs();

    bool LightIsOn() const { return TargetState > 0.5f; }
    bool Transitioning() const { return transitioning_; }
    const std::vector<std::shared_ptr<engine::Material>>& Materials() const { return _materials; }

    void Start() override;
    void TryInit();
    void InitFromMaterials();
    void RefreshIntensity();
    void SetState(float newTargetState, bool instantly);
    void SetAutoSwitching(float period);

private:
    engine::Routine Transition();
    engine::Routine DelayedRestart();
    void SwitchToOpposite() { SetState(TargetState > 0.5f ? 0.f : 1.f, false); }

    std::vector<std::shared_ptr<engine::Material>> _materials;
    bool initialised_ = false;
    bool removed_ = false;
    engine::Coroutine _intensityChangeProcess;
    bool transitioning_ = false;
    engine::Coroutine restart_;
};

}  // namespace zelto
