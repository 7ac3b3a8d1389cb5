/*
 * Fades a lamp by writing its state and light-map factors to the materials of its model. SetState
 * stores a clamped target and runs Transition, which moves LampState one step a frame and pushes
 * it out through RefreshIntensity. When the target is reached, a positive AutoSwitchPeriod starts
 * DelayedRestart, which flips the target and so begins the next fade. The materials are gathered
 * once, by the first call that reaches TryInit.
 */
#include "placement/LampLightController.h"

#include "core/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Shader.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"

#include <algorithm>

namespace zelto {
namespace {

// Back at -1, the ids count as unresolved and InitShaderIDs looks them up again.
[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] {
    LampLightController::_lamp_stateID = LampLightController::_lightmap_factorID = -1;
    LampLightController::_lampmap_factorID = LampLightController::_SECONDARY_LIGHTMAPID = -1;
});

constexpr const char* kLampState = "_lamp_state";
constexpr const char* kLightmapFactor = "_lightmap_factor";
constexpr const char* kLampmapFactor = "_lampmap_factor";
constexpr const char* kSecondaryLightmap = "_SECONDARY_LIGHTMAP";

// The mesh renderers of the object's active descendants (itself included).
std::vector<engine::MeshRenderer*> ActiveRenderers(engine::GameObject& root) {
    return root.GetComponentsInChildren<engine::MeshRenderer>(false);
}

}  // namespace

void LampLightController::InitShaderIDs() {
    if (_lamp_stateID == -1) _lamp_stateID = engine::Shader::PropertyToID(kLampState);
    if (_lightmap_factorID == -1) _lightmap_factorID = engine::Shader::PropertyToID(kLightmapFactor);
    if (_lampmap_factorID == -1) _lampmap_factorID = engine::Shader::PropertyToID(kLampmapFactor);
    if (_SECONDARY_LIGHTMAPID == -1) _SECONDARY_LIGHTMAPID = engine::Shader::PropertyToID(kSecondaryLightmap);
}

bool LampLightController::HasLights(engine::GameObject& objectRoot) {
    InitShaderIDs();
    for (auto* renderer : ActiveRenderers(objectRoot)) {
        std::shared_ptr<engine::Material> material = renderer->sharedMaterial();
        if (!material) material = renderer->material();
        if (!material) continue;
        // The first material found settles the answer, a no included; later renderers are not
        // asked.
        return material->HasProperty(kSecondaryLightmap) && material->GetFloat(kSecondaryLightmap) > 0;
    }
    return false;
}

void LampLightController::Start() {
    TryInit();
}

void LampLightController::TryInit() {
    // A controller that found nothing is on its way out; it looks again for nothing.
    if (initialised_ || removed_) return;
    std::vector<std::shared_ptr<engine::Material>> found;
    // Skips null entries and keeps a material shared by several renderers once, compared by
    // pointer.
    auto add = [&found](const std::shared_ptr<engine::Material>& m) {
        if (m && std::ranges::find(found, m) == found.end()) found.push_back(m);
    };
    for (auto* renderer : ActiveRenderers(gameObject())) {
        if (!renderer->sharedMaterial()) continue;
        for (const auto& m : renderer->sharedMaterials) add(m);
        for (const auto& m : renderer->materials()) add(m);
    }
    if (found.empty()) {
        Debug::LogWarning()("Unable to find materials on this model. Component will be removed");
        // Later calls stop at the guard above and find _materials empty, so RefreshIntensity has
        // nothing to write.
        removed_ = true;
        gameObject().scene().Destroy(*this);
        return;
    }
    _materials = std::move(found);
    initialised_ = true;
    InitShaderIDs();
}

void LampLightController::InitFromMaterials() {
    TryInit();
    if (_materials.empty()) return;
    // The first material speaks for the whole model; RefreshIntensity later writes these values to
    // the others too.
    LightmapFactor = _materials.front()->GetFloat(kLightmapFactor);
    LampmapFactor = _materials.front()->GetFloat(kLampmapFactor);
    SecondaryLightmap = LampmapFactor > 0;
}

void LampLightController::RefreshIntensity() {
    TryInit();
    // The curve shapes only the value sent to the shader; LampState itself keeps moving linearly,
    // so that Transition can compare it with the target.
    const float x = SwitchCurve.Evaluate(LampState);
    for (const auto& m : _materials) {
        m->SetFloat(kLampState, x);
        m->SetFloat(kLightmapFactor, LightmapFactor);
        m->SetFloat(kLampmapFactor, LampmapFactor);
        m->SetFloat(kSecondaryLightmap, SecondaryLightmap ? 1.f : 0.f);
    }
}

void LampLightController::SetState(float newTargetState, bool instantly) {
    (void)instantly;  // every caller moves the lamp over its switching time
    TargetState = std::clamp(newTargetState, 0.f, 1.f);
    // A running transition would keep stepping towards the old target beside the new one.
    if (transitioning_) StopCoroutine(_intensityChangeProcess);
    // Raised before the start because the first step may run inside StartCoroutine and already
    // lower the flag; raised afterwards, a finished fade would look like a running one.
    transitioning_ = true;
    engine::Coroutine started = StartCoroutine(Transition());
    // A transition that reached its target in its first step has already ended.
    _intensityChangeProcess = transitioning_ ? started : engine::Coroutine{};
}

engine::Routine LampLightController::Transition() {
    while (true) {
        if (SwitchingTime != 0) {
            // With a SwitchingTime of 0.5 and a frame of 0.02 s the step is 0.04, so a full fade
            // takes about 25 frames. The min and max below stop exactly on the target, which the
            // equality test that ends the loop relies on.
            const float step = static_cast<float>(engine::Time::deltaTime()) / SwitchingTime;
            LampState = LampState < TargetState ? std::min(TargetState, LampState + step)
                                                : std::max(TargetState, LampState - step);
        } else {
            LampState = TargetState;
        }
        RefreshIntensity();
        if (LampState == TargetState) break;
        co_await engine::WaitForEndOfFrame();
    }
    _intensityChangeProcess = {};
    transitioning_ = false;
    if (AutoSwitchPeriod > 0) {
        // A wait left from an earlier fade is dropped, so the rest is counted from the end of the
        // latest one.
        if (restart_) StopCoroutine(restart_);
        restart_ = StartCoroutine(DelayedRestart());
    }
}

engine::Routine LampLightController::DelayedRestart() {
    co_await engine::WaitForSeconds(AutoSwitchPeriod);
    // Cleared before switching: with a SwitchingTime of 0 the new fade can end within the call,
    // and Transition would then stop this very routine through the handle.
    restart_ = {};
    // The period is read again because it may have been set to 0 during the wait. A fade under way
    // starts its own wait when it ends.
    if (AutoSwitchPeriod > 0 && !transitioning_) SwitchToOpposite();
}

void LampLightController::SetAutoSwitching(float period) {
    AutoSwitchPeriod = period;
    // A positive period flips the lamp at once instead of after a first wait; during a fade, the
    // end of that fade picks the period up.
    if (AutoSwitchPeriod > 0 && !transitioning_) SwitchToOpposite();
}

}  // namespace zelto
