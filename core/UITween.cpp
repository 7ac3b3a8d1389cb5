/*
 * Builds per-object tweens on the engine's float tween and keeps enough bookkeeping to stop them
 * by kind, by object or by age. The move, scale and punch forms run a progress value from 0 to 1
 * and compute the transform from a start read when the tween begins. Each creation function ends
 * in Finish, which applies the settings, target and id and records the tween in the shared
 * Attached map. The LeanUI functions are thin presets over the same calls.
 */
#include "core/UITween.h"

#include "engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace zelto {
namespace UITween {
namespace {

// The id joins kind and object address, so Kind::Scale gives "uitween.scale." plus the address as
// a number. The names must stay in the order of Kind, which indexes them.
std::string IdOf(const engine::GameObject& go, Kind kind) {
    static constexpr const char* names[] = {"move", "value", "scale", "punch"};
    return std::string("uitween.") + names[static_cast<int>(kind)] + "." +
           std::to_string(reinterpret_cast<std::uintptr_t>(go.cell().get()));
}

// Tweens per object in start order, for RemoveFirst; dead ones are dropped on every visit.
std::map<const void*, std::vector<engine::Tween>>& Attached() {
    static std::map<const void*, std::vector<engine::Tween>> attached;
    return attached;
}

// Erasing a map entry invalidates its iterator, so the loop goes on from the one erase returns.
void Prune() {
    auto& all = Attached();
    for (auto it = all.begin(); it != all.end();) {
        std::erase_if(it->second, [](const engine::Tween& t) { return !t.IsActive(); });
        it = it->second.empty() ? all.erase(it) : std::next(it);
    }
}

// Empties the callbacks in s by moving them into the tween, so s should not be reused afterwards.
// Pruning comes before the lookup, so finished tweens recorded under this key are gone before the
// new one is added.
engine::Tween Finish(engine::Tween t, engine::GameObject& go, Kind kind, Settings& s) {
    t.SetTarget(go).SetId(IdOf(go, kind)).SetDelay(s.delay).SetEase(s.ease);
    if (s.loops != 1) t.SetLoops(s.loops, s.loopType);
    if (s.onStart) t.OnStart(std::move(s.onStart));
    if (s.onStepComplete) t.OnStepComplete(std::move(s.onStepComplete));
    if (s.onComplete) t.OnComplete(std::move(s.onComplete));
    Prune();
    Attached()[go.cell().get()].push_back(t);
    return t;
}

}  // namespace

engine::Tween MoveTo(engine::GameObject& go, glm::vec3 to, Settings s, bool local) {
    engine::Ref<engine::GameObject> ref(&go);
    // The start is read when the tween starts, after its delay, as the library does.
    auto from = std::make_shared<glm::vec3>();
    // The caller's onStart is taken out before the wrapper replaces it, and runs after the start
    // position has been read.
    auto user = std::move(s.onStart);
    s.onStart = [ref, from, local, user] {
        if (ref) *from = local ? ref->transform().localPosition() : ref->transform().position();
        if (user) user();
    };
    auto t = engine::Tweens::Float(
        [ref, from, to, local](float p) {
            if (!ref) return;
            glm::vec3 v = *from + (to - *from) * p;
            local ? ref->transform().SetLocalPosition(v) : ref->transform().SetPosition(v);
        },
        0, 1, s.time);
    return Finish(t, go, Kind::Move, s);
}

// The curve is s.ease, which is OutExpo when the settings leave it alone. Unlike the transform
// tweens, onUpdate gets no check here that the object still exists.
engine::Tween ValueTo(engine::GameObject& go, float from, float to, std::function<void(float)> onUpdate, Settings s) {
    auto t = engine::Tweens::Float(std::move(onUpdate), from, to, s.time);
    return Finish(t, go, Kind::Value, s);
}

engine::Tween ScaleTo(engine::GameObject& go, glm::vec3 to, Settings s) {
    engine::Ref<engine::GameObject> ref(&go);
    // Shared because the start callback writes the value and the update callback reads it, each
    // holding its own copy of the pointer.
    auto from = std::make_shared<glm::vec3>();
    auto user = std::move(s.onStart);
    s.onStart = [ref, from, user] {
        if (ref) *from = ref->transform().localScale();
        if (user) user();
    };
    auto t = engine::Tweens::Float(
        [ref, from, to](float p) {
            if (ref) ref->transform().SetLocalScale(*from + (to - *from) * p);
        },
        0, 1, s.time);
    return Finish(t, go, Kind::Scale, s);
}

// The wave makes two full swings while (1 - p) shrinks them. With a start of 1 and an amount of
// 0.2, p = 0.125 gives 1 + 0.2 * 0.875 = 1.175 and p = 0.375 gives 1 - 0.2 * 0.625 = 0.875. A
// caller's own ease is overridden.
engine::Tween PunchScale(engine::GameObject& go, glm::vec3 amount, Settings s) {
    engine::Ref<engine::GameObject> ref(&go);
    auto from = std::make_shared<glm::vec3>();
    auto user = std::move(s.onStart);
    s.onStart = [ref, from, user] {
        if (ref) *from = ref->transform().localScale();
        if (user) user();
    };
    s.ease = engine::Ease::Linear;  // the shake carries its own shape
    auto t = engine::Tweens::Float(
        [ref, from, amount](float p) {
            if (!ref) return;
            // A damped oscillation that is zero at both ends.
            float wave = std::sin(p * 4 * std::numbers::pi_v<float>) * (1 - p);
            ref->transform().SetLocalScale(*from + amount * wave);
        },
        0, 1, s.time);
    return Finish(t, go, Kind::Punch, s);
}

void Stop(engine::GameObject& go, Kind kind) {
    engine::Tweens::Kill(IdOf(go, kind));
}

// Goes by the target set in Finish instead of the id, so it covers the four kinds together.
void StopAll(engine::GameObject& go) {
    engine::Tweens::Kill(go);
}

void RemoveFirst(engine::GameObject& go) {
    // Pruning first makes the front entry the oldest tween that is still active.
    Prune();
    auto it = Attached().find(go.cell().get());
    if (it == Attached().end() || it->second.empty()) return;
    it->second.front().Kill();
}

bool IsRunning(engine::GameObject& go, Kind kind) {
    return engine::Tweens::IsTweening(IdOf(go, kind));
}

}  // namespace UITween

namespace LeanUI {

// The time is for one pass, so going to the target and back takes twice as long.
engine::Tween ScalePingPong(engine::GameObject& go, glm::vec3 to, double time, engine::Ease ease) {
    return UITween::ScaleTo(go, to, UITween::Settings(time, 0, ease).Loop(-1, engine::LoopType::Yoyo));
}

// Linear makes the value the elapsed share of the time: 0.5 s into a 2 s run gives 0.25.
engine::Tween Value01(engine::GameObject& go, double time, double delay, std::function<void(float)> onUpdate,
                      std::function<void()> onComplete) {
    return UITween::ValueTo(go, 0, 1, std::move(onUpdate),
                            UITween::Settings(time, delay, engine::Ease::Linear).Done(std::move(onComplete)));
}

void Cancel(engine::GameObject& go) {
    UITween::StopAll(go);
}

}  // namespace LeanUI
}  // namespace zelto
