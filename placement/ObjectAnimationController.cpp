/*
 * Opens and closes a part of a product model by blending its pose from the one it had in Start to
 * that of an end node. Toggle picks the direction from the trigger that is showing; Update
 * advances the progress and brings the triggers, the hidden sub-tree and the pose in line with it.
 * The progress itself stays linear, and the curve is applied only when the pose is computed.
 */
#include "placement/ObjectAnimationController.h"

#include "core/Debug.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "platform/Json.h"
#include "platform/ModelBundle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelto {
namespace {

[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add(
    [] { ObjectAnimationController::SetCurveType(ObjectAnimationController::AnimationCurveType::Linear); });

// Accepts null and leaves an object alone that is already in the wanted state.
void Show(engine::GameObject* go, bool shown) {
    if (go && go->activeSelf() != shown) go->SetActive(shown);
}

// The component's entry in a bundle: the nodes it names, by name.
struct PartSettings {
    std::string triggerA, triggerB, hidden, animated, end;
    float speed = 1;
    static constexpr auto fields = std::tuple{
        platform::Field("triggerA", &PartSettings::triggerA), platform::Field("triggerB", &PartSettings::triggerB),
        platform::Field("hidden", &PartSettings::hidden),     platform::Field("animated", &PartSettings::animated),
        platform::Field("end", &PartSettings::end),           platform::Field("speed", &PartSettings::speed)};
};

// Depth first, the node itself before its children: of several nodes with the same name the first
// one met wins.
engine::Transform* FindInModel(engine::Transform& root, std::string_view name) {
    if (root.gameObject().name() == name) return &root;
    for (engine::Transform* child : root.children())
        if (auto* found = FindInModel(*child, name)) return found;
    return nullptr;
}

}  // namespace

void ObjectAnimationController::RegisterBundleComponent() {
    platform::ModelBundle::RegisterComponentType(
        "ObjectAnimationController",
        [](engine::GameObject& go, const platform::ModelBundle::ComponentEntry& entry) -> engine::Result<void> {
            auto read = platform::FromJson<PartSettings>(entry.json);
            // An unreadable entry is reported before the component is added, so the node stays as
            // it was.
            if (!read) return read.error();
            const PartSettings& p = read.value();
            // The search starts at the parent of the component's node, so that siblings can be
            // named; a node without a parent searches only itself and what lies below it.
            engine::Transform& model = go.transform().parent() ? *go.transform().parent() : go.transform();
            // An empty name and a name that is not found both give null, which the methods below
            // accept for each of these references.
            auto node = [&](const std::string& name) { return name.empty() ? nullptr : FindInModel(model, name); };
            auto object = [&](const std::string& name) -> engine::GameObject* {
                auto* t = node(name);
                return t ? &t->gameObject() : nullptr;
            };
            auto* part = go.AddComponent<ObjectAnimationController>();
            part->TriggerA = object(p.triggerA);
            part->TriggerB = object(p.triggerB);
            part->RootObjectHiddenAtStart = object(p.hidden);
            part->AnimatedObjectAtStart = node(p.animated);
            part->AnimationEnd = node(p.end);
            part->AnimationSpeed = p.speed;
            return {};
        });
}

float ObjectAnimationController::CurveValue(float progress) {
    // Sine eases in and out: a progress of 0.25 gives about 0.146, 0.5 gives 0.5 and 0.75 about
    // 0.854.
    if (curveType_ == AnimationCurveType::Sine)
        return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * std::clamp(progress, 0.f, 1.f));
    return progress;
}

void ObjectAnimationController::Toggle() {
    // Between 0.1 and 0.9 UpdateTriggers hides both triggers, so a call in mid-travel changes
    // nothing and the part carries on.
    if (TriggerA && TriggerA->activeSelf()) {
        animationDelta = 1;
    } else if (TriggerB && TriggerB->activeSelf()) {
        animationDelta = -1;
    }
}

void ObjectAnimationController::Start() {
    if (AnimatedObjectAtStart) {
        // Recorded once because the object itself moves away from this pose; the end pose is read
        // afresh at each blend.
        AnimationPosStart = AnimatedObjectAtStart->position();
        AnimationRotStart = AnimatedObjectAtStart->rotation();
    }
    // Hidden here because Update returns before HandleHiddenRoot as long as the progress has not
    // left 0.
    if (RootObjectHiddenAtStart) RootObjectHiddenAtStart->SetActive(false);
    UpdateTriggers();
}

void ObjectAnimationController::UpdateTriggers() {
    Show(TriggerA.get(), animationProgress < 0.1f);
    Show(TriggerB.get(), animationProgress > 0.9f);
}

void ObjectAnimationController::Update() {
    if (animationDelta != 0) {
        // At speed 1 and a fixed step of, say, 0.02 s, each call adds 0.02, so the part travels
        // its whole way in about 50 calls.
        animationProgress += animationDelta * AnimationSpeed * static_cast<float>(engine::Time::fixedDeltaTime());
        if (animationProgress >= 1 || animationProgress <= 0) {
            animationDelta = 0;
            // An overshoot such as 1.02 is cut to 1, so the part rests exactly on its end pose; at
            // the other end the exact 0 is what hides the sub-tree again.
            animationProgress = std::clamp(animationProgress, 0.f, 1.f);
        }
        UpdateTriggers();
    }
    // Compared with the last applied progress and not with animationDelta, so the final step,
    // which has already cleared the delta, still reaches the pose.
    if (animationProgress == prevAnimationProgress) return;
    HandleHiddenRoot();
    const float p = CurveValue(animationProgress);
    if (AnimatedObjectAtStart && AnimationEnd) {
        AnimatedObjectAtStart->SetPosition(glm::mix(AnimationPosStart, AnimationEnd->position(), p));
        AnimatedObjectAtStart->SetRotation(glm::slerp(AnimationRotStart, AnimationEnd->rotation(), p));
    }
    prevAnimationProgress = animationProgress;
}

void ObjectAnimationController::HandleHiddenRoot() {
    if (!RootObjectHiddenAtStart) return;
    if (animationProgress <= 0) {
        Show(RootObjectHiddenAtStart.get(), false);
        return;
    }
    if (RootObjectHiddenAtStart->activeSelf()) return;
    RootObjectHiddenAtStart->SetActive(true);
    if (!hasBeenActivePreviously) {
        // The map is looked for once, at the first opening; later openings only show the sub-tree.
        hasBeenActivePreviously = true;
        CopyEnvironmentMap();
    }
}

// Takes the first "_RSRM" texture found on an active renderer of the scene; the repeated breaks
// leave all three loops as soon as there is one.
void ObjectAnimationController::CopyEnvironmentMap() {
    std::shared_ptr<engine::Texture2D> map;
    for (engine::GameObject* root : gameObject().scene().GetRootGameObjects()) {
        for (auto* renderer : root->GetComponentsInChildren<engine::MeshRenderer>(false)) {
            for (const auto& m : renderer->sharedMaterials)
                if (m && m->HasProperty("_RSRM") && m->GetTexture("_RSRM")) {
                    map = m->GetTexture("_RSRM");
                    break;
                }
            if (map) break;
        }
        if (map) break;
    }
    if (!map) {
        Debug::LogWarning()("Failed to apply environment map from elsewhere in the scene");
        return;
    }
    // Inactive renderers are included here, so that parts of the sub-tree shown later have the map
    // as well.
    for (auto* renderer : RootObjectHiddenAtStart->GetComponentsInChildren<engine::MeshRenderer>(true))
        for (const auto& m : renderer->sharedMaterials)
            if (m && m->HasProperty("_RSRM")) m->SetTexture("_RSRM", map);
}

}  // namespace zelto
