/*
 * Runs tweens as shared cores: TweenEngine::Add puts a core in the list and returns a Tween handle
 * to it, whose chained setters write straight into that core. Once a frame Update passes the live,
 * unpaused cores to Advance, which turns elapsed time into eased progress and hands it to the
 * apply function. Killing or completing only marks a core dead; the sweep at the end of Update
 * takes it off the list. The Tweens builders wrap a setter in such an apply function and add it to
 * the current engine.
 */
#include "engine/Tween.h"

#include "engine/Engine.h"
#include "engine/Guarded.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {
namespace {

// Ends a tween outside its normal run. With complete it first jumps to the value the last loop
// would end on: a Yoyo of 2 loops ends back at 0, one of 3 loops at 1.
void Finish(detail::TweenCore& t, bool complete) {
    if (!t.alive) return;
    if (complete) {
        if (t.apply) t.apply(t.loopType == LoopType::Yoyo && t.loops > 0 && t.loops % 2 == 0 ? 0.f : 1.f);
        // Cleared before the callback, so that a Kill or Complete on this tween from inside
        // onComplete returns at the first line.
        t.alive = false;
        if (t.onComplete) t.onComplete();
    }
    t.alive = false;
    if (t.onKill) t.onKill();
}

// hasTarget keeps a tween that was never given a target from counting as one whose target is gone.
bool TargetGone(const detail::TweenCore& t) {
    return t.hasTarget && (!t.target || !*t.target);
}

// Advances one tween; callbacks may start or kill others.
void Advance(detail::TweenCore& t, double dt) {
    // Elapsed time includes the delay, and what a frame overshoots is kept for the step that
    // follows.
    t.elapsed += dt;
    if (t.elapsed < t.delay) return;
    if (!t.started) {
        t.started = true;
        if (t.onStart) t.onStart();
        // Each callback may have killed the tween, so alive is read again after it before anything
        // more is applied.
        if (!t.alive) return;
    }
    // One pass per step, so a long frame still ends every step it crosses. An endless Restart
    // tween of 0.1 s given a first frame of 0.25 s applies 1, 1 and then 0.5.
    for (;;) {
        double local = t.elapsed - t.delay - t.loopsDone * t.duration;
        bool stepDone = t.duration <= 0 || local >= t.duration;
        float raw = stepDone ? 1.f : static_cast<float>(local / t.duration);
        // Odd steps of a Yoyo run back. The eased value is mirrored, not the time, so the way back
        // has the same rhythm as the way out.
        bool backwards = t.loopType == LoopType::Yoyo && (t.loopsDone % 2 == 1);
        float eased = Evaluate(t.ease, raw);
        if (t.apply) t.apply(backwards ? 1.f - eased : eased);
        if (t.onUpdate) t.onUpdate(backwards ? 1.f - eased : eased);
        if (!t.alive || !stepDone) return;
        ++t.loopsDone;
        if (t.onStepComplete) t.onStepComplete();
        if (!t.alive) return;
        // A negative count never passes this test, so the tween repeats until it is killed.
        if (t.loops >= 0 && t.loopsDone >= t.loops) {
            t.alive = false;
            if (t.onComplete) t.onComplete();
            if (t.onKill) t.onKill();
            return;
        }
        // With no duration every step is done at once, and without this return an endless loop
        // would never leave the for.
        if (t.duration <= 0) return;  // an endless zero-length loop steps once a frame
    }
}

}  // namespace

Tween& Tween::SetDelay(double seconds) {
    if (core_) core_->delay = std::max(0.0, seconds);
    return *this;
}
Tween& Tween::SetEase(Ease ease) {
    if (core_) core_->ease = ease;
    return *this;
}
Tween& Tween::SetEase(std::string_view name) {
    if (auto e = EaseFromName(name)) return SetEase(*e);
    PlatformLog::Warning("Unknown easing " + std::string(name));
    return *this;
}
// Zero loops becomes one, and any negative count repeats for ever.
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_) core_->loops = loops == 0 ? 1 : loops, core_->loopType = type;
    return *this;
}
Tween& Tween::SetId(std::string id) {
    if (core_) core_->id = std::move(id);
    return *this;
}
// Keeps the target's cell, not the object, so Update can see that the target is gone without
// touching it.
Tween& Tween::SetTarget(const Object& target) {
    if (core_) core_->hasTarget = true, core_->target = target.cell();
    return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
    if (core_) core_->unscaled = unscaled;
    return *this;
}
Tween& Tween::OnStart(std::function<void()> f) {
    if (core_) core_->onStart = std::move(f);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void(float)> f) {
    if (core_) core_->onUpdate = std::move(f);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> f) {
    if (core_) core_->onStepComplete = std::move(f);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
    if (core_) core_->onComplete = std::move(f);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> f) {
    if (core_) core_->onKill = std::move(f);
    return *this;
}
void Tween::Kill(bool complete) {
    if (core_) Finish(*core_, complete);
}
void Tween::Complete() {
    Kill(true);
}
// Update skips a paused tween, so its elapsed time stands still and Play goes on from the same
// point.
void Tween::Pause() {
    if (core_) core_->paused = true;
}
void Tween::Play() {
    if (core_) core_->paused = false;
}

// Nothing is applied here. The first value comes with an Update, so setters chained onto the
// returned handle are in place by then. A negative duration counts as zero.
Tween TweenEngine::Add(std::function<void(float)> apply, double duration) {
    auto core = std::make_shared<detail::TweenCore>();
    core->apply = std::move(apply);
    core->duration = std::max(0.0, duration);
    tweens_.push_back(core);
    return Tween(core);
}

void TweenEngine::Update(double deltaTime, double unscaledDeltaTime) {
    // Callbacks may add tweens or clear the list, so the loop walks a copy that also keeps each
    // core alive. A tween added during the loop first advances in the next Update.
    auto snapshot = tweens_;
    for (auto& t : snapshot) {
        if (!t->alive || t->paused) continue;
        // Tested before Advance, so the setter is not called for a target that is gone. Neither
        // onComplete nor onKill runs.
        if (TargetGone(*t)) {
            t->alive = false;
            continue;
        }
        // A failed call drops this tween alone, and the loop goes on with the next.
        if (!GuardedCall("Tween callback", nullptr, [&] { Advance(*t, t->unscaled ? unscaledDeltaTime : deltaTime); }))
            t->alive = false;
    }
    std::erase_if(tweens_, [](const auto& t) { return !t->alive; });
}

int TweenEngine::Kill(std::string_view id, bool complete) {
    int n = 0;
    for (auto t : tweens_)
        if (t->alive && t->id == id) Finish(*t, complete), ++n;
    return n;
}

int TweenEngine::Kill(const Object& target, bool complete) {
    int n = 0;
    for (auto t : tweens_)
        if (t->alive && t->hasTarget && t->target == target.cell()) Finish(*t, complete), ++n;
    return n;
}

bool TweenEngine::IsTweening(std::string_view id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](auto& t) { return t->alive && t->id == id; });
}

bool TweenEngine::IsTweening(const Object& target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](auto& t) { return t->alive && t->hasTarget && t->target == target.cell(); });
}

// Counts paused and still delayed tweens too, but not dead ones waiting for the sweep.
size_t TweenEngine::ActiveCount() const {
    return std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->alive; });
}

void TweenEngine::Clear() {
    // Marked dead before the list is emptied, so handles report inactive and an Update under way
    // skips the rest of its copy. No callbacks run.
    for (auto& t : tweens_) t->alive = false;
    tweens_.clear();
}

namespace Tweens {
namespace {
TweenEngine& engine() {
    return Engine::Current().tweens();
}

template <class V>
Tween Lerp(std::function<void(V)> set, V from, V to, double duration) {
    // Both ends are fixed when the tween is made. From 10 to 20, progress 0.25 sets 12.5; progress
    // is not clamped.
    return engine().Add([set = std::move(set), from, to](float p) { set(from + (to - from) * p); }, duration);
}
}  // namespace

Tween Float(std::function<void(float)> set, float from, float to, double duration) {
    return Lerp<float>(std::move(set), from, to, duration);
}
Tween Vector2(std::function<void(glm::vec2)> set, glm::vec2 from, glm::vec2 to, double duration) {
    return Lerp<glm::vec2>(std::move(set), from, to, duration);
}
Tween Vector3(std::function<void(glm::vec3)> set, glm::vec3 from, glm::vec3 to, double duration) {
    return Lerp<glm::vec3>(std::move(set), from, to, duration);
}
Tween Color(std::function<void(glm::vec4)> set, glm::vec4 from, glm::vec4 to, double duration) {
    return Lerp<glm::vec4>(std::move(set), from, to, duration);
}

Tween Path(std::function<void(glm::vec3)> set, std::vector<glm::vec3> points, double duration) {
    // Running distance to each point. Points (0,0,0), (3,0,0), (3,1,0) give 0, 3, 4, so progress
    // 0.5 is distance 2, two thirds along the first segment, at (2,0,0).
    std::vector<float> lengths{0.f};
    for (size_t i = 1; i < points.size(); ++i)
        lengths.push_back(lengths.back() + glm::length(points[i] - points[i - 1]));
    return engine().Add(
        [set = std::move(set), points = std::move(points), lengths = std::move(lengths)](float p) {
            if (points.empty()) return;
            float total = lengths.back(), at = p * total;
            size_t i = 1;
            while (i < points.size() && lengths[i] < at) ++i;
            // Taken for a single point, for points that all coincide, or when progress above 1
            // runs past the last distance.
            if (i >= points.size() || total <= 0)
                return set(p <= 0 || points.size() == 1 ? points.front() : points.back());
            float seg = lengths[i] - lengths[i - 1];
            // A segment has no length here when the first two points coincide and progress is 0;
            // dividing by it must be avoided.
            float f = seg > 0 ? (at - lengths[i - 1]) / seg : 1.f;
            set(points[i - 1] + (points[i] - points[i - 1]) * f);
        },
        duration);
}

// A tween with no apply and no duration, so its only step ends in the first Update that reaches
// the delay. Even a zero delay waits for an Update, and completing the handle early makes the call
// at once.
Tween DelayedCall(double delay, std::function<void()> call) {
    return engine().Add(nullptr, 0).SetDelay(delay).SetEase(Ease::Linear).OnComplete(std::move(call));
}

int Kill(std::string_view id, bool complete) {
    return engine().Kill(id, complete);
}
int Kill(const Object& target, bool complete) {
    return engine().Kill(target, complete);
}
bool IsTweening(std::string_view id) {
    return engine().IsTweening(id);
}
bool IsTweening(const Object& target) {
    return engine().IsTweening(target);
}
}  // namespace Tweens

}  // namespace engine
