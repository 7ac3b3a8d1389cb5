#pragma once

// The two tweening interfaces the app's UI code was written against, both on the engine's one tween
// engine. UITween is the named-kind form the panel animation uses: move, value, scale and punch tweens
// per object, each kind stoppable on its own. LeanUI is the function-callback form of the small motion
// helpers: a back-and-forth scale loop, a 0-to-1 value and cancelling by target. Main thread only.

#include "engine/Easing.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"

#include <glm/glm.hpp>

#include <functional>

namespace zelto {

namespace UITween {

enum class Kind { Move, Value, Scale, Punch };

struct Settings {
    Settings() = default;
    Settings(double time, double delay = 0, engine::Ease ease = engine::Ease::OutExpo)
        : time(time), delay(delay), ease(ease) {}
    Settings& Loop(int count, engine::LoopType type) { return loops = count, loopType = type, *this; }
    Settings& Start(std::function<void()> f) { return onStart = std::move(f), *this; }
    Settings& Done(std::function<void()> f) { return onComplete = std::move(f), *this; }
    Settings& Step(std::function<void()> f) { return onStepComplete = std::move(f), *this; }

    double time = 0;
    double delay = 0;
    engine::Ease ease = engine::Ease::OutExpo;  // the library's default curve
    int loops = 1;                              // -1 forever
    engine::LoopType loopType = engine::LoopType::Restart;
    std::function<void()> onStart;
    std::function<void()> onComplete;
    std::function<void()> onStepComplete;  // end of every pass of a looping tween
};

// Moves the object's local (or world) position to `to`.
engine::Tween MoveTo(engine::GameObject& go, glm::vec3 to, Settings s, bool local = true);
// A float from `from` to `to`; `onUpdate` gets each value. Linear unless the settings say otherwise.
engine::Tween ValueTo(engine::GameObject& go, float from, float to, std::function<void(float)> onUpdate, Settings s);
engine::Tween ScaleTo(engine::GameObject& go, glm::vec3 to, Settings s);
// Shakes the local scale by `amount` and settles back where it started.
engine::Tween PunchScale(engine::GameObject& go, glm::vec3 amount, Settings s);

void Stop(engine::GameObject& go, Kind kind);
void StopAll(engine::GameObject& go);
// Removes the oldest running tween of the object at once, without completing it.
void RemoveFirst(engine::GameObject& go);
bool IsRunning(engine::GameObject& go, Kind kind);

}  // namespace UITween

namespace LeanUI {

// Scales to `to` and back without end.
engine::Tween ScalePingPong(engine::GameObject& go, glm::vec3 to, double time, engine::Ease ease);
engine::Tween Value01(engine::GameObject& go, double time, double delay, std::function<void(float)> onUpdate,
                      std::function<void()> onComplete);
void Cancel(engine::GameObject& go);

}  // namespace LeanUI

}  // namespace zelto
