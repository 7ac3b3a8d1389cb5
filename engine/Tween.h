#pragma once

// The one tween engine behind both tweening interfaces the app uses: floats, vectors, colours and paths,
// with a delay, easing by curve or name, loops (restart or ping-pong), completion callbacks, and kill by
// id or by target. A tween with a target dies quietly with it. Updated once per frame by the player loop.

#include "engine/Easing.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenCore {
    std::function<void(float)> apply;  // eased progress, 0..1
    double duration = 0;
    double delay = 0;
    double elapsed = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1 forever
    int loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool paused = false;
    bool alive = true;
    bool started = false;
    std::string id;
    bool hasTarget = false;
    std::shared_ptr<Object*> target;
    std::function<void()> onStart, onComplete, onStepComplete, onKill;
    std::function<void(float)> onUpdate;
};
}  // namespace detail

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    Tween& SetDelay(double seconds);
    Tween& SetEase(Ease ease);
    Tween& SetEase(std::string_view name);  // unknown names keep the current curve
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetId(std::string id);
    Tween& SetTarget(const Object& target);
    Tween& SetUnscaled(bool unscaled = true);
    Tween& OnStart(std::function<void()> f);
    Tween& OnUpdate(std::function<void(float)> f);
    Tween& OnStepComplete(std::function<void()> f);
    Tween& OnComplete(std::function<void()> f);
    Tween& OnKill(std::function<void()> f);

    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    bool IsActive() const { return core_ && core_->alive; }
    bool IsPlaying() const { return IsActive() && !core_->paused; }
    double Duration() const { return core_ ? core_->duration : 0; }
    double Elapsed() const { return core_ ? core_->elapsed : 0; }

private:
    std::shared_ptr<detail::TweenCore> core_;
};

class TweenEngine {
public:
    Tween Add(std::function<void(float)> apply, double duration);
    void Update(double deltaTime, double unscaledDeltaTime);

    int Kill(std::string_view id, bool complete = false);
    int Kill(const Object& target, bool complete = false);
    bool IsTweening(std::string_view id) const;
    bool IsTweening(const Object& target) const;
    size_t ActiveCount() const;
    void Clear();

private:
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

// Builders on the running engine's tween engine.
namespace Tweens {
Tween Float(std::function<void(float)> set, float from, float to, double duration);
Tween Vector2(std::function<void(glm::vec2)> set, glm::vec2 from, glm::vec2 to, double duration);
Tween Vector3(std::function<void(glm::vec3)> set, glm::vec3 from, glm::vec3 to, double duration);
Tween Color(std::function<void(glm::vec4)> set, glm::vec4 from, glm::vec4 to, double duration);
// Constant speed along the straight segments through the points.
Tween Path(std::function<void(glm::vec3)> set, std::vector<glm::vec3> points, double duration);
Tween DelayedCall(double delay, std::function<void()> call);
int Kill(std::string_view id, bool complete = false);
int Kill(const Object& target, bool complete = false);
bool IsTweening(std::string_view id);
bool IsTweening(const Object& target);
}  // namespace Tweens

}  // namespace engine
